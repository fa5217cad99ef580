// Drives quillery-mcp with the official MCP SDK client on a fixture
// database, compares answers with golden values and checks the database.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, chmodSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";

const server = process.argv[2];
const sdkDir = process.env.QUILLERY_MCP_SDK_DIR;
const require = createRequire(path.join(sdkDir, "package.json"));
const { Client } = require("@modelcontextprotocol/sdk/client/index.js");
const { StdioClientTransport } = require("@modelcontextprotocol/sdk/client/stdio.js");

const dir = mkdtempSync(path.join(tmpdir(), "quillery-mcp-sdk-"));
chmodSync(dir, 0o700);
const db = path.join(dir, "mail.sqlite");
const env = { QUILLERY_DB_PATH: db, HOME: dir, PATH: process.env.PATH };

function sql(text) {
  const run = spawnSync("sqlite3", ["-batch", db, text], { encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  return run.stdout.trim();
}
const setPolicy = (policy) => sql(`INSERT OR REPLACE INTO setting(key,value) VALUES('agent.policy','${policy}')`);

async function connect(name) {
  const client = new Client({ name, version: "1.0.0" });
  await client.connect(new StdioClientTransport({ command: server, args: [], env, stderr: "inherit" }));
  return client;
}
async function call(client, name, args = {}) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.content.length, 1);
  return { text: result.content[0].text, isError: result.isError };
}

try {
  // The first run creates and migrates the database.
  const first = spawnSync(server, [], { input: "", env });
  assert.equal(first.status, 0, String(first.stderr));
  const now = new Date();
  const stamp = (minutes) =>
    new Date(now.getTime() - minutes * 60000).toISOString().replace("T", " ").replace("Z", "");
  sql(`
    INSERT INTO account(id,displayName,email,senderName,provider,imapHost,imapPort,smtpHost,smtpPort,username,colorHex,sortOrder)
      VALUES('acc-work','Lavoro','me@work.example','Me','custom','imap.work.example',993,'smtp.work.example',465,'me','#4C6FFF',0),
            ('acc-home','Casa','me@home.example','Me','gmail','imap.gmail.com',993,'smtp.gmail.com',465,'me','#34A181',1);
    INSERT INTO folder(id,accountId,path,name,role) VALUES('acc-work/INBOX','acc-work','INBOX','Inbox','inbox'),
      ('acc-home/INBOX','acc-home','INBOX','Inbox','inbox');
    INSERT INTO message(id,accountId,folderId,folderRole,uid,messageId,threadKey,subject,fromName,fromAddress,toList,ccList,
      date,isSeen,isFlagged,isAnswered,hasAttachments,snippet,textBody,bodyFetched)
      VALUES('acc-work/INBOX|1','acc-work','acc-work/INBOX','inbox',1,'<m1@client.it>','t1','Preventivo caffè','Anna Rossi',
        'anna@client.it','[{"name":null,"address":"me@work.example"}]','[]','${stamp(10)}',0,0,0,0,'Ecco il preventivo',
        'Ecco il preventivo "nuovo"',1),
      ('acc-home/INBOX|1','acc-home','acc-home/INBOX','inbox',1,'<m2@friends.it>','t2','Cena','','bob@friends.it','[]','[]',
        '${stamp(5)}',1,0,0,0,'Stasera?','Stasera?',1);`);
  setPolicy('{"mode":"always"}');

  const client = await connect("sdk-test");
  assert.equal(client.getServerVersion().name, "quillery");
  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((t) => t.name), [
    "list_accounts", "list_messages", "search_messages", "read_message", "awaiting_reply", "get_writing_style",
    "create_draft", "list_tasks", "messages_to_triage", "create_task", "update_task", "list_labels",
    "messages_to_label", "create_label", "label_messages", "mark_triaged"]);

  assert.deepEqual(await call(client, "list_accounts"), {
    isError: false,
    text: '[{"id":"acc-work","name":"Lavoro","email":"me@work.example","provider":"Altro IMAP","unread_inbox":1},' +
      '{"id":"acc-home","name":"Casa","email":"me@home.example","provider":"Gmail","unread_inbox":0}]',
  });
  const listed = JSON.parse((await call(client, "list_messages")).text);
  assert.deepEqual(listed.map((m) => m.from), ["bob@friends.it", "Anna Rossi <anna@client.it>"]);
  const read = JSON.parse((await call(client, "read_message", { message_id: "acc-work/INBOX|1" })).text);
  assert.equal(read[0].body, 'Ecco il preventivo "nuovo"');
  assert.equal(JSON.parse((await call(client, "search_messages", { query: "caff" })).text).length, 1);

  const draft = await call(client, "create_draft", {
    account_id: "acc-work", to: "Anna <anna@client.it>", subject: "Re: Preventivo", body: "Grazie",
    in_reply_to_message_id: "acc-work/INBOX|1" });
  assert.match(draft.text, /^Bozza salvata in Quillery \([0-9a-f-]{36}\)\. L'utente la rivede e decide se inviarla\.$/);
  assert.deepEqual(await call(client, "create_draft", { account_id: "acc-work", to: "anna", subject: "", body: "" }),
    { isError: true, text: "Errore: Destinatario non valido" });
  assert.match((await call(client, "create_task", { title: "Rispondere", message_id: "acc-work/INBOX|1" })).text,
    /^To-do creato \(.+\) · P[1-4] · (Critica|Alta|Media|Bassa), punteggio \d+\.$/);
  assert.match((await call(client, "create_label", { name: "Clienti" })).text, /^Etichetta «Clienti» creata/);
  assert.deepEqual(await call(client, "label_messages", { message_ids: ["acc-work/INBOX|1"], add: ["clienti"] }),
    { isError: false, text: "1 email aggiornate. Aggiunte: Clienti." });
  assert.deepEqual(await call(client, "no_such_tool"), { isError: true, text: "Errore: Strumento sconosciuto" });

  // Policy variants take effect on the next call.
  const off = "Errore: L'accesso degli agenti è disattivato o scaduto. Attivalo in Quillery › Agenti.";
  for (const policy of [
    '{"mode":"off"}',
    `{"mode":"timed","until":"${new Date(now.getTime() - 60000).toISOString()}"}`,
  ]) {
    setPolicy(policy);
    assert.deepEqual(await call(client, "list_accounts"), { isError: true, text: off });
  }
  setPolicy(`{"mode":"timed","until":"${new Date(now.getTime() + 3600000).toISOString()}","allowedAccountIds":["acc-home"]}`);
  assert.equal(JSON.parse((await call(client, "list_accounts")).text).length, 1);
  assert.deepEqual(await call(client, "read_message", { message_id: "acc-work/INBOX|1" }),
    { isError: true, text: "Errore: Messaggio non trovato o non consentito" });
  setPolicy('{"mode":"always","allowDrafts":false,"allowTasks":false,"allowLabels":false}');
  assert.equal((await call(client, "create_draft", { account_id: "acc-work", to: "a@b.it", subject: "", body: "" })).text,
    "Errore: Le bozze degli agenti sono disattivate");
  assert.equal((await call(client, "mark_triaged", { message_ids: ["acc-work/INBOX|1"] })).text,
    "Errore: L'utente non consente agli agenti di gestire i to-do");
  assert.equal((await call(client, "label_messages", { message_ids: ["acc-work/INBOX|1"], add: ["clienti"] })).text,
    "Errore: L'utente non consente agli agenti di gestire le etichette");
  await client.close();

  // An agent may not present itself as the user.
  const impostor = await connect("Tu");
  setPolicy('{"mode":"always"}');
  await call(impostor, "create_task", { title: "Altro" });
  await impostor.close();

  assert.equal(sql("SELECT agentName||'|'||inReplyToMessageId||'|'||status FROM agentDraft"), "sdk-test|<m1@client.it>|pending");
  assert.equal(sql("SELECT createdBy FROM task ORDER BY createdAt"), "sdk-test\nagente");
  assert.equal(sql("SELECT taskCount FROM taskScan WHERE messageId='acc-work/INBOX|1'"), "1");
  assert.equal(sql("SELECT source FROM messageLabel"), "agent");
  assert.equal(sql("SELECT COUNT(*) FROM agentAudit WHERE summary LIKE '%richiesta avviata'"), "0");
  assert.equal(sql("SELECT COUNT(*) FROM agentAudit"), "18");
  assert.equal(sql("SELECT summary FROM agentAudit WHERE tool='no_such_tool'"), "sdk-test: negato o errore");
  console.log("quillery-mcp passed the SDK end-to-end test");
} finally {
  rmSync(dir, { recursive: true, force: true });
}
