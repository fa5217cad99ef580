/*
 * Follows tasks, triage and labels through their tools on two inbox messages, one for each
 * account. The steps inside a test build on each other: a task made from a message takes it out of
 * triage, and a label must exist before it can be applied. After the refused calls the tests count
 * rows in the database, to see that a call naming one bad message changed nothing for the good
 * one.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "testing/store_probe.h"

using namespace quillery;
using namespace quillery::mcp;
using quillery::mcp::testing::StoreFixture;

namespace {

class TaskAndLabelTools : public ::testing::Test {
protected:
    void SetUp() override {
        f.set_policy(R"({"mode":"always"})");
        auto a = StoreFixture::message("a", "acc-work", FolderRole::inbox, "Preventivo", "anna@client.it", 10);
        auto b = StoreFixture::message("b", "acc-home", FolderRole::inbox, "Cena", "bob@friends.it", 5);
        f.add_message(a);
        f.add_message(b);
        a_id = a.id;
        b_id = b.id;
    }
    // Dumping a JSON array takes care of quoting, so the result can be pasted into hand-written
    // arguments.
    std::string ids(std::initializer_list<std::string> list) {
        Json array = Json::array();
        for (const auto& id : list) array.push_back(id);
        return array.dump();
    }
    StoreFixture f;
    std::string a_id, b_id;
};

}  // namespace

TEST_F(TaskAndLabelTools, CreateTaskDeduplicatesAndMarksItsMessage) {
    const std::string triage_text = f.call("messages_to_triage");
    // Stops here with the error text, which would otherwise fail to parse as JSON below.
    ASSERT_FALSE(triage_text.starts_with("ERR:")) << triage_text;
    auto triage = Json::parse(triage_text);
    ASSERT_EQ(triage.size(), 2u);
    // Newest first puts message a, 10 minutes old, after b, which is 5 minutes old.
    EXPECT_EQ(triage[1]["body"], "Body of a");

    auto created = f.call("create_task", R"({"title":" Rispondere ","labels":["Fattura","Progetto X"],"message_id":")" +
                                             a_id + R"(","due_date":"2025-03-30"})");
    EXPECT_TRUE(created.starts_with("To-do creato (")) << created;
    // The comparison ignores case and outer blanks, so this equals " Rispondere ".
    EXPECT_EQ(f.call("create_task", R"({"title":"RISPONDERE"})"), "Esiste già un to-do simile: non duplicato.");
    // A new title doesn't help when the source message already has a task.
    EXPECT_EQ(f.call("create_task", R"({"title":"Altro","message_id":")" + a_id + "\"}"),
              "Esiste già un to-do simile: non duplicato.");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM task"), 1);
    // Labels are stored in a normal form: "Fattura" becomes "pagamento" and "Progetto X" is
    // lower-cased.
    EXPECT_EQ(f.text("SELECT labels FROM task"), R"(["pagamento","progetto x"])");
    EXPECT_EQ(f.text("SELECT createdBy FROM task"), "agente");
    EXPECT_EQ(Json::parse(f.call("messages_to_triage")).size(), 1u);

    auto tasks = Json::parse(f.call("list_tasks"));
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]["due_date"], "2025-03-30");
    EXPECT_TRUE(tasks[0]["tier"].get<std::string>().starts_with("P"));

    // The shape is checked apart from the calendar: "2025-3-30" lacks a digit, while "2025-02-30"
    // is well formed but names no real day.
    EXPECT_EQ(f.call("create_task", R"({"title":"x","due_date":"2025-3-30"})"), "ERR:due_date deve essere YYYY-MM-DD");
    EXPECT_EQ(f.call("create_task", R"({"title":"x","due_date":"2025-02-30"})"), "ERR:due_date non valida");
    std::string id = tasks[0]["id"];
    // An empty due date clears the stored one to NULL, and the status "done" fills in completedAt.
    EXPECT_EQ(f.call("update_task", R"({"task_id":")" + id + R"(","status":"done","due_date":""})"),
              "To-do aggiornato (" + id + ").");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM task WHERE completedAt IS NOT NULL AND dueDate IS NULL"), 1);
    EXPECT_EQ(f.call("update_task", R"({"task_id":"missing"})"), "ERR:To-do non trovato o non consentito");
}

TEST_F(TaskAndLabelTools, TriageIgnoresANullScanRow) {
    // A taskScan row without a message id (its text primary key admits NULL)
    // must not empty the triage queue.
    auto inserted = StoreProbe::with_connection(f.store(), [](sql::Connection& db) {
        // In SQL, NOT IN over a list that holds a NULL is never true, which is how a single such
        // row can hide every message.
        return db.execute("INSERT INTO taskScan(messageId,scannedAt,taskCount) VALUES(NULL,'2024-01-01 00:00:00.000',0)");
    });
    ASSERT_TRUE(inserted);
    EXPECT_EQ(Json::parse(f.call("messages_to_triage")).size(), 2u);
    // The answer counts the ids given, so the repeated one makes 2 although one row is stored.
    EXPECT_EQ(f.call("mark_triaged", "{\"message_ids\":" + ids({a_id, a_id}) + "}"), "2 email segnate come esaminate.");
    EXPECT_EQ(f.call("mark_triaged", "{\"message_ids\":" + ids({b_id, "nope"}) + "}"),
              "ERR:Messaggio non trovato o non consentito");
    // Only message a is marked: the call with "nope" failed as a whole and left b untouched.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM taskScan WHERE messageId IS NOT NULL"), 1);
}

TEST_F(TaskAndLabelTools, LabelsAreCreatedOnceAndAppliedInOneTransaction) {
    // Outer blanks are dropped and inner runs shrink to one space.
    EXPECT_TRUE(f.call("create_label", R"({"name":"  Fatture   clienti "})").starts_with("Etichetta «Fatture clienti» creata ("));
    // The name is matched without regard to case, and the answer shows it as first stored.
    EXPECT_TRUE(f.call("create_label", R"({"name":"FATTURE CLIENTI"})").starts_with("L'etichetta «Fatture clienti» esiste già ("));
    // No colour was given, so this is the default.
    EXPECT_EQ(f.text("SELECT colorHex FROM label"), "#4C6FFF");

    EXPECT_EQ(f.call("label_messages", "{\"message_ids\":" + ids({a_id}) + "}"),
              "ERR:Indica almeno un'etichetta in add o remove");
    EXPECT_EQ(f.call("label_messages", "{\"message_ids\":" + ids({a_id, "nope"}) + ",\"add\":[\"fatture clienti\"]}"),
              "ERR:Messaggio non trovato o non consentito");
    // Message a was valid, yet it got no label because the other id in the same call was unknown.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM messageLabel"), 0);
    EXPECT_EQ(f.call("label_messages", "{\"message_ids\":" + ids({a_id}) + ",\"add\":[\"nessuna\"]}"),
              "ERR:Etichetta sconosciuta: «nessuna». Usa list_labels o crea l'etichetta con create_label");
    EXPECT_EQ(f.call("label_messages", "{\"message_ids\":" + ids({a_id, b_id}) + ",\"add\":[\" fatture clienti \"]}"),
              "2 email aggiornate. Aggiunte: Fatture clienti.");
    // Two messages with one label each make two rows.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM messageLabel WHERE source='agent'"), 2);

    auto labels = Json::parse(f.call("list_labels"));
    EXPECT_EQ(labels[0]["messages"], 2);
    EXPECT_EQ(Json::parse(f.call("list_messages", R"({"label":"fatture clienti"})")).size(), 2u);
    EXPECT_EQ(Json::parse(f.call("list_messages"))[0]["labels"], Json::parse(R"(["Fatture clienti"])"));
    // Both messages carry a label now, so none is left to offer.
    EXPECT_EQ(f.call("messages_to_label"), "[]");
}
