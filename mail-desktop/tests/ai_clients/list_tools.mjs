// Starts the server an AI client would start, from its configuration entry,
// with the official MCP SDK client, and prints the names of its tools.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

const require = createRequire(path.join(process.env.QUILLERY_MCP_SDK_DIR, "package.json"));
const { Client } = require("@modelcontextprotocol/sdk/client/index.js");
const { StdioClientTransport } = require("@modelcontextprotocol/sdk/client/stdio.js");

// Either the Claude Desktop file itself or one entry handed over as JSON.
const [kind, source] = process.argv.slice(2);
const entry = kind === "--claude-config" ? JSON.parse(readFileSync(source, "utf8")).mcpServers.quillery
                                         : JSON.parse(source);
const client = new Client({ name: "config-check", version: "1.0.0" });
await client.connect(new StdioClientTransport({
  command: entry.command, args: entry.args, env: { ...entry.env, PATH: process.env.PATH }, stderr: "inherit" }));
const { tools } = await client.listTools();
console.log(JSON.stringify(tools.map((t) => t.name)));
await client.close();
