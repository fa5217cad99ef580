/*
 * Builds a composer and converts between its live fields and plain snapshots. Construction takes
 * two steps: the constructor creates the fields and inputs, then make_composer adds subscriptions,
 * which need the shared pointer that exists only afterwards. snapshot() copies the state out, and
 * set_body_content puts a stored body back in. The callbacks made here hold weak pointers, so they
 * keep neither the composer nor the main window alive.
 */
#include "composer/composer.h"

#include "shell/shell.h"
#include "composer/composer_window_parts.h"
#include "core/unicode.h"
#include "i18n/translator.h"
#include "rich/rich_text_json.h"

#include <algorithm>

namespace quillery {

namespace {

// A single flag makes an input both multiline and rich, so an input made here is either a plain
// single-line one or a formatted multiline one.
qui::Entity<TextInput> composer_input(std::string placeholder, float font_size, float line_height, unsigned rows,
                                      bool rich) {
    TextInputOptions options;
    options.placeholder = std::move(placeholder);
    options.font_size = font_size;
    options.line_height = line_height;
    options.rows = rows;
    options.multiline = rich;
    options.rich = rich;
    return qui::make_entity<TextInput>(options);
}

}  // namespace

bool same_draft_content(const DraftSnapshot& a, const DraftSnapshot& b) {
    return a.account_id == b.account_id && a.to == b.to && a.cc == b.cc && a.bcc == b.bcc && a.subject == b.subject &&
           a.body_text == b.body_text && a.body_format == b.body_format;
}

// Looks at visible text only: attachments, quoted text and the chosen account do not make a draft
// count as filled.
bool blank_draft(const DraftSnapshot& snapshot) {
    return unicode::is_blank(snapshot.to) && unicode::is_blank(snapshot.cc) && unicode::is_blank(snapshot.bcc) && unicode::is_blank(snapshot.subject) &&
           unicode::is_blank(snapshot.body_text);
}

Composer::Composer(ComposerOpening opening_data) : opening(std::move(opening_data)) {
    // Stored in lower case, so a lookup must lower-case its address too.
    for (const Account& account : opening.accounts) own_addresses.insert(unicode::to_lower(account.email));
    to = new_recipient_field(opening.store, own_addresses, tr("Nome o indirizzo"), opening.executor);
    cc = new_recipient_field(opening.store, own_addresses, "", opening.executor);
    bcc = new_recipient_field(opening.store, own_addresses, "", opening.executor);
    subject = composer_input(tr("Di cosa si tratta?"), 15, 20, 1, false);
    body = composer_input(tr("Scrivi il messaggio…"), 15, 23, 10, true);
    link = composer_input("https://…", 13, 18, 1, false);
}

Composer::~Composer() = default;

// The pointer refers into opening.accounts and is valid only while that list is unchanged; it is
// null when account_id matches no entry.
const Account* Composer::sender_account() const {
    auto found = std::ranges::find(opening.accounts, account_id, &Account::id);
    return found == opening.accounts.end() ? nullptr : &*found;
}

bool Composer::knows_account(std::string_view id) const {
    return std::ranges::any_of(opening.accounts, [id](const Account& account) { return account.id == id; });
}

// Needs a shared pointer to own the composer already, so it cannot be used from the constructor.
// The const cast is there because a const method gets only a const pointer from
// shared_from_this().
std::weak_ptr<Composer> Composer::weak() const {
    auto self = std::const_pointer_cast<qui::EntityBase>(shared_from_this());
    return std::static_pointer_cast<Composer>(self);
}

DraftSnapshot Composer::snapshot() const {
    DraftSnapshot shot;
    shot.account_id = account_id;
    shot.to = to->recipient_list_text();
    shot.cc = cc->recipient_list_text();
    shot.bcc = bcc->recipient_list_text();
    shot.subject = subject->text();
    shot.body_text = body->text();
    // The format stays empty for an unformatted body, so same_draft_content sees no difference
    // between a body without marks and one whose marks carry no formatting.
    if (body->marks && body->marks->has_formatting()) shot.body_format = marks_to_json(*body->marks);
    shot.body_html = body->input_html();
    shot.kind = kind;
    if (original) shot.original_id = original->id;
    shot.in_reply_to = in_reply_to;
    shot.references = references;
    shot.quoted = quoted;
    shot.show_quoted = show_quoted;
    shot.include_signature = include_signature;
    shot.show_cc = show_cc;
    shot.attachments = attachments;
    shot.send_at = send_at;
    shot.draft = draft;
    shot.opened_draft = opened_draft;
    return shot;
}

void set_body_content(Composer& composer, std::string_view text, const std::optional<std::string>& format) {
    std::optional<RichText> runs;
    if (format) runs = marks_from_json(*format);
    // Runs that do not match the text are dropped whole and the text is kept, as one plain run
    // over its length in bytes.
    if (runs && !marks_fit(*runs, text)) runs.reset();
    if (!runs) runs = RichText::plain(text.size());
    composer.body->set_input_rich_text(std::string(text), std::move(runs));
}

void reload_main_window(const Composer& composer) {
    std::weak_ptr<Shell> app = composer.opening.shell;
    // Captures the main window's weak pointer rather than the composer, which may be gone when the
    // task runs.
    composer.opening.executor.to_ui([app] {
        if (auto alive = app.lock()) alive->reload_data();
    });
}

std::shared_ptr<Composer> make_composer(ComposerOpening opening) {
    auto composer = std::make_shared<Composer>(std::move(opening));
    std::weak_ptr<Composer> weak = composer;
    // The composer owns the subscriptions that hold this callback; a shared pointer here would
    // form a cycle and the composer would never be destroyed.
    auto redraw = [weak] {
        if (auto alive = weak.lock()) alive->notify();
    };
    for (const RecipientFieldHandle& field : {composer->to, composer->cc, composer->bcc})
        composer->subscriptions.push_back(field->subscribe([redraw](const RecipientsChanged&) { redraw(); }));
    composer->subscriptions.push_back(composer->body->observe(redraw));
    subscribe_composer_inputs(composer);
    return composer;
}

}  // namespace quillery
