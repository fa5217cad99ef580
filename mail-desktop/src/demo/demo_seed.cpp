/*
 * Fills an empty mail store with a fixed set of sample records. Constant tables describe the
 * accounts, folders, tasks, labels and audit entries, the messages come from demo_mail.h, and a
 * seeder object turns them into store rows step by step. The order of the steps matters: received
 * messages are kept in memory as they are saved, and the tasks, labels and agent draft then refer
 * to them by position, while the folder counts and the writing-style profile work on messages
 * already in the store. One clock reading, taken when the seeder is built, is the base for the
 * message, due and audit times.
 */
#include "demo/demo_seed.h"

#include "access/agent_policy_setting.h"
#include "core/uuid.h"
#include "demo/demo_mail.h"
#include "models/provider.h"
#include "style/style_analysis.h"
#include "style/style_profile_setting.h"
#include "tasks/new_task.h"

#include <array>
#include <chrono>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

namespace {

using namespace std::chrono_literals;
using demo::DemoAccount;

// The views point into string literals, so a spec can be copied or kept freely; save_accounts
// makes the owning copies.
struct AccountSpec {
    std::string_view id, display_name, email, sender_name;
    MailProvider provider;
    std::string_view color;
};

// Row order carries meaning twice: spec_of uses a DemoAccount value as the index, so the rows must
// follow that enum's numbering, and save_accounts stores the index as the sort order.
constexpr std::array<AccountSpec, 3> kAccounts{{
    {kDemoWorkAccountId, "Studio Lucciola · Lavoro", "chiara@studiolucciola.it", "Chiara Ferri – Studio Lucciola",
     MailProvider::aruba, "#34A181"},
    {kDemoPersonalAccountId, "Gmail · Personale", "chiara.ferri.lucciola@gmail.com", "Chiara Ferri", MailProvider::gmail,
     "#4C6FFF"},
    {kDemoFamilyAccountId, "iCloud · Famiglia e amici", "chiara.ferri.lucciola@icloud.com", "Chiara Ferri",
     MailProvider::icloud, "#B15CF0"},
}};

// Each account gets one folder per row, so three accounts make 18 folders. headers_for finds the
// path by role, so a role should appear once; with two rows of the same role the later one would
// win.
constexpr std::array<std::pair<FolderRole, std::string_view>, 6> kFolders{{
    {FolderRole::inbox, "INBOX"},
    {FolderRole::sent, "Sent"},
    {FolderRole::drafts, "Drafts"},
    {FolderRole::archive, "Archive"},
    {FolderRole::trash, "Trash"},
    {FolderRole::junk, "Junk"},
}};

// Fixed text put into the computed profile in save_style_profile, so the summary needs no model
// call while seeding.
constexpr std::string_view kStyleSummary =
    "Chiara scrive mail brevi e concrete: in media poche righe, una sola richiesta o decisione per messaggio, con "
    "date, quantità e prezzi scritti per esteso. Con i clienti abituali dà del tu e apre con «Ciao», con i nuovi "
    "contatti passa al Lei e a un tono più formale. Chiude quasi sempre con «A presto» o «Un saluto» e firma solo col "
    "nome. Evita punti esclamativi ed emoji e propone lei il passo successivo, con una scadenza chiara.";

// Answers the first received message, which save_agent_traces uses as the request; the two have to
// be changed together.
constexpr std::string_view kAgentDraftBody =
    "Ciao Marco,\n\ngrazie della richiesta. Ti preparo il preventivo di logo e sito entro giovedì; martedì sono in "
    "studio.\n\nA presto,\nChiara";

struct TaskSpec {
    std::string_view title;
    std::string_view created_by;
    // Calendar days from today: -2 is already overdue, 0 falls due today at 18:00, and nullopt
    // leaves the task without a due date.
    std::optional<int> due_in_days;
    std::optional<std::int64_t> minutes;
    TaskPriority priority;
    TaskStatus status;
    // Two fixed slots; an empty view marks an unused one, and save_tasks skips it instead of
    // storing a blank label.
    std::array<std::string_view, 2> labels;
    std::optional<std::size_t> source;  // index into the received mail
    std::string_view notes = {};
};

// The last number of a row is the position of its message in demo::received_mail(), up to 14 here.
// Inserting or reordering received mail would silently tie tasks to other messages, and the lookup
// has no bounds check.
const std::array<TaskSpec, 9> kTasks{{
    {"Preparare il preventivo per sito e logo Bellandi", "Quillery AI", 1, 30, TaskPriority::high, TaskStatus::todo,
     {"preventivo", "cliente"}, 0,
     "Catalogo di circa 30 prodotti, pagina dei due negozi e modulo per gli appuntamenti. Marco passa in studio "
     "martedì mattina."},
    {"Pagare la fattura 145/2026 della Tipografia Lampo", "claude-code", -2, 10, TaskPriority::normal,
     TaskStatus::todo, {"pagamento", "fornitore"}, 3},
    {"Sistemare il PDF del volantino per la tipografia", "Quillery AI", 0, 60, TaskPriority::urgent, TaskStatus::doing,
     {"stampa", "cliente"}, 2},
    {"Preparare l'offerta per la stagione 2027 del Ponte", "Quillery AI", 6, 120, TaskPriority::high, TaskStatus::todo,
     {"preventivo", "cliente"}, 1},
    {"Rinnovare il dominio studiolucciola.it", "codex", 25, 5, TaskPriority::normal, TaskStatus::todo,
     {"amministrazione", {}}, 6},
    {"Provare il logo Fontana in bordeaux e verde scuro", "Quillery AI", 3, 10, TaskPriority::normal, TaskStatus::todo,
     {"cliente", "appuntamento"}, 10},
    {"Ritirare l'ordine alla Cartoleria Marelli", "Quillery AI", 4, std::nullopt, TaskPriority::normal,
     TaskStatus::waiting, {"ordine", "fornitore"}, 4},
    {"Aggiornare il portfolio sul sito dello studio", "Tu", std::nullopt, 45, TaskPriority::low, TaskStatus::todo,
     {"interno", {}}, std::nullopt},
    {"Fare il check-in per il volo per Palermo", "Tu", -1, 10, TaskPriority::normal, TaskStatus::done,
     {"viaggio", {}}, 14},
}};

struct LabelSpec {
    std::string_view name, color, description;
    std::array<std::size_t, 4> messages;  // indexes into the received mail
    // How many slots of `messages` are in use. The rest are zero-filled, and 0 is a real index:
    // without the count of 2, "Fornitori" with {3, 4} would also label message 0.
    std::size_t count;
};

// Indexes reach 17, so at least 18 received messages must exist before save_labels runs. A message
// may stand in several rows, and the row number becomes the label's position.
constexpr std::array<LabelSpec, 4> kLabels{{
    {"Clienti", "#4C6FFF", "Richieste, preventivi e revisioni dei clienti dello studio.", {0, 1, 2, 10}, 4},
    {"Fornitori", "#F2994A",
     "Ordini, solleciti e fatture dei fornitori, come tipografialampo.it e cartemarelli.it.", {3, 4}, 2},
    {"Viaggi", "#34A181", "Voli, alloggi e prenotazioni, come le mail di volaitalia.it.", {14, 16}, 2},
    {"Amministrazione", "#B15CF0", "Pagamenti, ricevute, scadenze e rinnovi.", {6, 9, 17}, 3},
}};

struct AuditSpec {
    std::string_view tool;
    bool allowed;
    std::string_view summary;
};

// Listed oldest first, since save_agent_traces gives later rows later times.
constexpr std::array<AuditSpec, 5> kAudit{{
    {"list_messages", true, "claude-code: ultimi 20 messaggi della posta in arrivo di Studio Lucciola"},
    {"get_writing_style", true, "claude-code: profilo dello stile di scrittura"},
    {"create_draft", true, "claude-code: bozza di risposta a «Preventivo nuovo sito e logo»"},
    {"create_task", true, "claude-code: attività «Pagare la fattura 145/2026 della Tipografia Lampo»"},
    {"search_messages", false, "codex: accesso negato (disattivato)"},
}};

// The enum value is the array index, with no range check.
const AccountSpec& spec_of(DemoAccount account) { return kAccounts[static_cast<std::size_t>(account)]; }

// Joins both parts with a bar, as in "demo-studio|INBOX". Folders and message headers both get
// their ids here, which is what makes a message land in a folder that exists.
std::string folder_id_of(std::string_view account_id, std::string_view path) {
    return std::string(account_id) + "|" + std::string(path);
}

// Turns empty text into "no value", so a message without an HTML part is saved with that part
// absent and not as an empty string.
std::optional<std::string> optional_text(std::string_view text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

MailAddress person(const demo::DemoPerson& p) { return make_mail_address(std::string(p.name), p.address); }

// 18:00 local time on the local calendar date `days` after today.
UtcTime local_due_date(UtcTime now, int days) {
    // UtcTime is finer than the system clock's own tick on some platforms and would not convert
    // implicitly; whole seconds do, and time_t needs no more.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(now));
    std::tm local{};
#ifdef _WIN32
    // The Windows function takes the result first and the time second, the reverse of the POSIX
    // call below.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    // May leave the range of the month, in either direction: mktime normalises it, so 30 January
    // plus 3 gives day 33, which becomes 2 February.
    local.tm_mday += days;
    local.tm_hour = 18;
    local.tm_min = local.tm_sec = 0;
    // Lets mktime work out whether summer time applies on the target date. Keeping today's flag
    // would move 18:00 by an hour when a clock change lies in between.
    local.tm_isdst = -1;
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::from_time_t(std::mktime(&local)));
}

// Writes the sample data step by step; each step stops at the first store error.
class DemoSeeder {
public:
    // Keeps only a reference, so the store must outlive the seeder. The time is read once here,
    // which keeps the offsets between records exact however long the writes take.
    explicit DemoSeeder(const MailArchive& store) : store_(store), now_(utc_now()) {}

    Result<void> run() {
        // Accounts and folders come first because messages name them by id. Both message steps
        // precede recount and the style profile, and save_received must precede tasks, labels and
        // agent traces, which index into received_.
        for (auto step : {&DemoSeeder::save_accounts, &DemoSeeder::save_folders, &DemoSeeder::save_received,
                          &DemoSeeder::save_sent, &DemoSeeder::recount, &DemoSeeder::save_style_profile,
                          &DemoSeeder::save_tasks, &DemoSeeder::save_labels, &DemoSeeder::save_agent_traces})
            if (auto done = (this->*step)(); !done) return done;
        return {};
    }

private:
    Result<void> save_accounts() {
        for (std::size_t i = 0; i < kAccounts.size(); ++i) {
            const AccountSpec& spec = kAccounts[i];
            Account account;
            account.id = spec.id;
            account.displayName = spec.display_name;
            account.email = spec.email;
            account.senderName = spec.sender_name;
            account.provider = spec.provider;
            // A provider without a preset leaves the server fields at their defaults; the account
            // is saved all the same.
            if (auto preset = provider_preset(spec.provider)) {
                account.imapHost = preset->imapHost;
                account.imapPort = preset->imapPort;
                account.smtpHost = preset->smtpHost;
                account.smtpPort = preset->smtpPort;
            }
            account.username = spec.email;
            account.colorHex = spec.color;
            account.sortOrder = static_cast<std::int64_t>(i);
            // Makes the accounts look freshly synced; the home page shows this time on an
            // account's row when there is no error.
            account.lastSyncAt = now_;
            if (auto saved = store_.upsert_account(account); !saved) return saved;
        }
        return {};
    }

    Result<void> save_folders() {
        std::vector<Folder> folders;
        for (const AccountSpec& account : kAccounts)
            for (const auto& [role, path] : kFolders) {
                Folder folder;
                folder.id = folder_id_of(account.id, path);
                folder.accountId = account.id;
                folder.path = path;
                folder.name = path;
                folder.role = role;
                folder.uidValidity = 1;
                folders.push_back(folder);
                // Remembered for recount, which can only run once the messages are in.
                folder_ids_.push_back(folder.id);
            }
        return store_.upsert_folders(folders);
    }

    // Fills in the fields that received and sent mail share: account, folder, uid and Message-ID.
    // The callers add people, subject, date and flags.
    ParsedHeaders headers_for(const AccountSpec& account, FolderRole role) {
        ParsedHeaders headers;
        headers.accountId = account.id;
        headers.folderRole = role;
        for (const auto& [folder_role, path] : kFolders)
            if (folder_role == role) headers.folderId = folder_id_of(account.id, path);
        // One counter serves all folders and accounts, so uids never repeat within a seeding, and
        // neither do the Message-IDs built from them: the first message gets 101, the next 102.
        headers.uid = next_uid_++;
        headers.messageId = "<demo" + std::to_string(headers.uid) + "@demo.quillery.invalid>";
        return headers;
    }

    // Saves a message in two writes, headers and then body with attachments, and returns the row
    // as read back. An empty `text` or `html` is stored as absent.
    Result<MailMessage> store_message(ParsedHeaders headers, std::string_view text, std::string_view html,
                                      const std::vector<AttachmentInfo>& attachments) {
        headers.hasAttachments = !attachments.empty();
        const MailMessage message = message_from_headers(std::move(headers));
        if (auto saved = store_.upsert_messages({message}); !saved) return fail(saved.error());
        if (auto body = store_.save_message_body(message.id, optional_text(text), optional_text(html), attachments); !body)
            return fail(body.error());
        // Returns the store's own version of the message, not the local one built before the body
        // was saved.
        auto stored = store_.message_by_id(message.id);
        if (!stored) return fail(stored.error());
        // Two levels of result: the outer one reports a failed read, the inner one a read that
        // worked but found no such message. Both end the seeding.
        if (!*stored) return fail("demo message not stored: " + message.id);
        return **stored;
    }

    Result<void> save_received() {
        for (const demo::ReceivedMail& mail : demo::received_mail()) {
            const AccountSpec& account = spec_of(mail.account);
            ParsedHeaders headers = headers_for(account, FolderRole::inbox);
            headers.subject = mail.subject;
            headers.fromName = std::string(mail.from.name);
            headers.fromAddress = make_mail_address(std::nullopt, mail.from.address).address;
            headers.toList = {make_mail_address(std::string(account.sender_name), account.email)};
            // An empty address in the table means no copy recipient, so the list stays empty
            // instead of holding a blank entry.
            if (!mail.cc.address.empty()) headers.ccList = {person(mail.cc)};
            headers.date = now_ - std::chrono::minutes(mail.age_minutes);
            headers.isSeen = !mail.unread;
            headers.isFlagged = mail.flagged;
            headers.isAnswered = mail.answered;
            std::vector<AttachmentInfo> attachments;
            // A table row describes at most one attachment, and an empty file name means none.
            // store_message derives the paperclip flag from this list.
            if (!mail.attachment.filename.empty())
                attachments.push_back({std::string(mail.attachment.section), std::string(mail.attachment.filename),
                                       std::string(mail.attachment.mime_type), mail.attachment.size});
            auto stored = store_message(std::move(headers), mail.text, mail.html, attachments);
            if (!stored) return fail(stored.error());
            // Appending in table order keeps position k here equal to row k of
            // demo::received_mail(), which the index columns of kTasks and kLabels depend on.
            received_.push_back(std::move(*stored));
        }
        return {};
    }

    Result<void> save_sent() {
        const AccountSpec& work = spec_of(DemoAccount::Work);
        // Sent mail is spaced one day apart: the first row is two days old, the tenth eleven days
        // old.
        int days_ago = 2;
        for (const demo::SentMail& mail : demo::sent_mail()) {
            ParsedHeaders headers = headers_for(work, FolderRole::sent);
            headers.subject = mail.subject;
            headers.fromName = std::string(work.sender_name);
            headers.fromAddress = work.email;
            headers.toList = {person(mail.to)};
            headers.date = now_ - std::chrono::days(days_ago++);
            headers.isSeen = true;
            // The stored message is dropped, since later steps read sent mail from the store and
            // not from memory.
            if (auto stored = store_message(std::move(headers), mail.text, {}, {}); !stored) return fail(stored.error());
        }
        return {};
    }

    Result<void> recount() {
        for (const std::string& id : folder_ids_)
            if (auto counted = store_.recount_folder(id); !counted) return counted;
        return {};
    }

    Result<void> save_style_profile() {
        auto sent = store_.messages_with_body(std::nullopt, 1500);
        if (!sent) return fail(sent.error());
        auto profile = analyze_writing_style(*sent, std::optional<std::string>());
        // Having nothing to build a profile from is not an error: the step succeeds without saving
        // one and seeding goes on.
        if (!profile) return {};
        profile->aiSummary = std::string(kStyleSummary);
        // The qualifier is needed because this member function has the same name and would
        // otherwise hide the free one.
        return quillery::save_style_profile(store_, style_profile_setting_key, *profile);
    }

    Result<void> save_tasks() {
        for (std::size_t i = 0; i < kTasks.size(); ++i) {
            const TaskSpec& spec = kTasks[i];
            TaskItem task = new_task_at(std::string(spec.title), std::string(spec.created_by), now_);
            // Must happen while received_ is filled; tasks without a source stay unlinked.
            if (spec.source) task = with_source_message(std::move(task), received_[*spec.source]);
            task.sortOrder += static_cast<double>(i);  // keeps the table's order among equal creation times
            task.notes = spec.notes;
            task.priority = spec.priority;
            task.status = spec.status;
            for (std::string_view label : spec.labels)
                if (!label.empty()) task.labels.emplace_back(label);
            if (spec.due_in_days) task.dueDate = local_due_date(now_, *spec.due_in_days);
            task.estimatedMinutes = spec.minutes;
            // 1200 minutes is 20 hours before seeding. Other statuses keep no completion time from
            // this step.
            if (spec.status == TaskStatus::done) task.completedAt = now_ - 1200min;
            if (auto saved = store_.upsert_task(task); !saved) return saved;
            // Recorded only after the task itself is saved, so a failed task leaves no scan entry
            // for its message.
            if (spec.source)
                if (auto scan = store_.record_task_scan(received_[*spec.source].id, 1); !scan) return scan;
        }
        return {};
    }

    Result<void> save_labels() {
        for (std::size_t i = 0; i < kLabels.size(); ++i) {
            const LabelSpec& spec = kLabels[i];
            MailLabel label{new_uuid(), std::string(spec.name), std::string(spec.color), std::string(spec.description),
                            static_cast<std::int64_t>(i)};
            // The label has to exist before messages are attached to it by its id, which is
            // freshly generated in each seeding.
            if (auto saved = store_.upsert_label(label); !saved) return saved;
            std::vector<MailMessage> messages;
            for (std::size_t k = 0; k < spec.count; ++k) messages.push_back(received_[spec.messages[k]]);
            if (auto set = store_.set_label_on_messages(messages, label.id, true, LabelSource::user); !set)
                return fail(set.error());
        }
        return {};
    }

    Result<void> save_agent_traces() {
        AgentAccessPolicy policy;
        policy.mode = AgentAccessMode::timed;
        // 2700 minutes, so the timed access runs out 45 hours after seeding.
        policy.until = now_ + 2700min;
        // An empty list: the agents see no account until the user picks some.
        policy.allowedAccountIds = std::set<std::string>{};
        if (auto saved = save_agent_policy(store_, agent_policy_setting_key, policy); !saved) return saved;

        // Needs at least one received message, as front() on an empty vector is undefined. It is
        // the same message as source 0 in kTasks.
        const MailMessage& request = received_.front();
        AgentDraft draft;
        draft.id = new_uuid();
        draft.accountId = kDemoWorkAccountId;
        draft.to = format_mail_address(message_sender(request));
        draft.subject = "Re: " + request.subject;
        draft.body = kAgentDraftBody;
        draft.inReplyToMessageId = request.id;
        draft.agentName = "claude-code";
        draft.createdAt = now_;
        if (auto saved = store_.upsert_agent_draft(draft); !saved) return saved;

        for (std::size_t i = 0; i < kAudit.size(); ++i) {
            // The age is size minus index: with five rows the first is dated 5 seconds before
            // seeding and the last 1 second. It never reaches 0, so the entries have distinct
            // times that follow table order.
            const AgentAuditEntry entry{std::nullopt, std::string(kAudit[i].tool), std::string(kAudit[i].summary),
                                        kAudit[i].allowed, now_ - std::chrono::seconds(kAudit.size() - i)};
            if (auto saved = store_.append_agent_audit(entry); !saved) return saved;
        }
        return {};
    }

    const MailArchive& store_;
    const UtcTime now_;
    std::int64_t next_uid_ = 101;
    std::vector<std::string> folder_ids_;
    // The stored messages in table order; a position here is what TaskSpec::source and
    // LabelSpec::messages mean.
    std::vector<MailMessage> received_;
};

}  // namespace

// Only the account list is checked to tell whether the store is in use, so calling this again
// after a completed seeding writes nothing and reports success.
Result<void> seed_demo_data(const MailArchive& store) {
    auto accounts = store.load_accounts();
    if (!accounts) return fail(accounts.error());
    if (!accounts->empty()) return {};
    return DemoSeeder(store).run();
}

}  // namespace quillery
