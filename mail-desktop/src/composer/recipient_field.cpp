/*
 * Keeps the state of one recipient line: accepted chips, typed text and proposed contacts. Input
 * events pass one at a time through handle_input_event into react, which edits the chips, moves
 * the highlight or asks for suggestions. Queries run on the background executor and return through
 * to_ui to apply_suggestions, where query_generation_ tells a current answer from a stale one.
 * Changes of the chips end in chips_changed, which informs listeners. A field must be owned by a
 * shared_ptr, so new_recipient_field is the way to create one.
 */
#include "composer/recipient_field.h"

#include "composer/recipient_addresses.h"
#include "core/unicode.h"

#include <algorithm>

namespace quillery {

// The input takes its placeholder from the member, which is declared before it and so already set;
// the parameter has been moved from by then.
RecipientField::RecipientField(std::optional<MailArchive> store, std::unordered_set<std::string> own_addresses,
                               std::string placeholder_text, ShellExecutor executor)
    : placeholder(std::move(placeholder_text)),
      input(qui::make_entity<TextInput>(TextInputOptions{.placeholder = placeholder})),
      store_(std::move(store)),
      own_addresses_(std::move(own_addresses)),
      executor_(std::move(executor)) {}

RecipientFieldHandle new_recipient_field(std::optional<MailArchive> store, std::unordered_set<std::string> own_addresses,
                                         std::string placeholder, ShellExecutor executor) {
    auto field = std::make_shared<RecipientField>(std::move(store), std::move(own_addresses), std::move(placeholder),
                                                  std::move(executor));
    // The subscription is stored in the field itself, so a strong pointer in its callback would
    // keep the field alive.
    std::weak_ptr<RecipientField> weak = field;
    field->input_events_ = field->input->subscribe([weak](const InputEvent& event) {
        if (auto alive = weak.lock()) alive->handle_input_event(event);
    });
    return field;
}

// Events the input emits while the field reacts to another (its own text
// replacements) wait until that reaction has ended.
void RecipientField::handle_input_event(InputEvent event) {
    if (handling_) {
        deferred_.push_back(event);
        return;
    }
    handling_ = true;
    react(event);
    // A reaction may queue further events, so the front is read again until the queue is empty.
    while (!deferred_.empty()) {
        const InputEvent next = deferred_.front();
        deferred_.erase(deferred_.begin());
        react(next);
    }
    handling_ = false;
}

void RecipientField::react(InputEvent event) {
    const std::size_t count = suggestions.size();
    switch (event) {
    case InputEvent::Changed: refresh_suggestions(); return;
    case InputEvent::Submit: commit_recipients(); return;
    case InputEvent::Escape: suggestions_open = false; break;
    case InputEvent::Up:
        if (!suggestions_open || count == 0) return;
        // Adding count first keeps the unsigned value from dropping below zero: with 6 entries, 0
        // goes to (0 + 6 - 1) % 6 = 5.
        highlighted = (highlighted + count - 1) % count;
        break;
    case InputEvent::Down:
        if (!suggestions_open || count == 0) return;
        highlighted = (highlighted + 1) % count;
        break;
    case InputEvent::BackspaceAtStart:
        if (!input->text().empty() || chips.empty()) return;
        chips.pop_back();
        chips_changed();
        return;
    }
    notify();
}

void RecipientField::chips_changed() {
    input->set_placeholder(chips.empty() ? placeholder : std::string());
    emit_event(RecipientsChanged{});
    notify();
}

void RecipientField::refresh_suggestions() {
    invalid = false;
    const std::string text = input->text();
    if (!text.empty() && (text.back() == ',' || text.back() == ';')) {
        // The separator goes first, so commit_recipients sees the bare text. If an open list
        // answers exactly that text, its highlighted contact is taken.
        input->set_input_text(std::string_view(text).substr(0, text.size() - 1));
        commit_recipients();
        return;
    }
    const std::string query(unicode::trim(text));
    // Raised even for an empty query, so that an answer still under way cannot reopen the list.
    const std::uint64_t generation = ++query_generation_;
    if (query.empty() || !store_) {
        apply_suggestions(generation, std::vector<MailAddress>{});
        return;
    }
    std::weak_ptr<RecipientField> weak = std::static_pointer_cast<RecipientField>(shared_from_this());
    // The task works on copies of the store and query and reaches the field only through the weak
    // pointer inside to_ui, so the field may be gone by then.
    executor_.background([weak, store = *store_, query, generation, to_ui = executor_.to_ui] {
        auto found = std::make_shared<Result<std::vector<MailAddress>>>(store.suggest_contacts(query, kQueriedContacts));
        to_ui([weak, generation, found] {
            if (auto field = weak.lock()) field->apply_suggestions(generation, std::move(*found));
        });
    });
}

void RecipientField::apply_suggestions(std::uint64_t generation, Result<std::vector<MailAddress>> found) {
    if (generation != query_generation_) return;
    std::vector<MailAddress> kept;
    // A failed query proposes nothing and says nothing.
    if (found) {
        for (MailAddress& contact : *found) {
            // Up to 10 contacts are asked for and 6 shown, which leaves room to drop 4 that are
            // own addresses or already chips.
            if (kept.size() == kShownSuggestions) break;
            if (own_addresses_.contains(contact.address) ||
                std::ranges::find(chips, contact.address, &MailAddress::address) != chips.end())
                continue;
            kept.push_back(std::move(contact));
        }
    }
    suggestions = std::move(kept);
    suggestions_for_ = typed_recipient_text();
    highlighted = 0;
    suggestions_open = !suggestions.empty();
    notify();
}

// A list still waiting for the answer to the latest text is not taken: the
// typed text is.
bool RecipientField::suggestions_current() const { return suggestions_for_ == typed_recipient_text(); }

bool RecipientField::commit_recipients() {
    if (suggestions_open && highlighted < suggestions.size() && suggestions_current()) {
        // Passed by value, so the contact survives when accept clears suggestions.
        add_recipient(suggestions[highlighted]);
        return true;
    }
    const std::string typed = typed_recipient_text();
    if (typed.empty()) return false;
    std::vector<MailAddress> kept;
    // A looser test than is_plausible_address: "a.b@c" passes and becomes a chip in danger
    // colours, while "a@b" is left out.
    for (MailAddress& address : parse_address_list(typed))
        if (address.address.find('@') != std::string::npos && address.address.find('.') != std::string::npos)
            kept.push_back(std::move(address));
    if (kept.empty()) {
        invalid = true;
        notify();
        return false;
    }
    accept(std::move(kept));
    return true;
}

void RecipientField::add_recipient(MailAddress address) { accept({std::move(address)}); }

void RecipientField::accept(std::vector<MailAddress> added) {
    std::ranges::move(added, std::back_inserter(chips));
    // Existing chips come first, so an added duplicate loses to the chip already there, name
    // included.
    chips = unique_addresses(std::move(chips));
    // Makes a query still running stale, as its answer would propose contacts for text that is
    // cleared next.
    ++query_generation_;
    input->set_input_text(std::string_view());
    suggestions.clear();
    suggestions_open = false;
    chips_changed();
}

void RecipientField::remove_recipient(std::string_view address) {
    std::erase_if(chips, [&](const MailAddress& chip) { return chip.address == address; });
    chips_changed();
}

void RecipientField::set_recipients_text(std::string_view text) {
    chips = unique_addresses(parse_address_list(text));
    ++query_generation_;
    input->set_input_text(std::string_view());
    chips_changed();
}

std::vector<MailAddress> RecipientField::recipient_addresses() const {
    std::vector<MailAddress> all = chips;
    // Typed text is parsed without the "@" and "." tests of commit_recipients, and the field
    // itself stays unchanged.
    std::ranges::move(parse_address_list(typed_recipient_text()), std::back_inserter(all));
    return unique_addresses(std::move(all));
}

std::string RecipientField::recipient_list_text() const { return join_addresses(recipient_addresses()); }

std::string RecipientField::typed_recipient_text() const { return std::string(unicode::trim(input->text())); }

void RecipientField::input_lost_focus() {
    if (!typed_recipient_text().empty()) commit_recipients();
    // commit_recipients closes the list only when it takes something, so a failed commit needs
    // this.
    suggestions_open = false;
    notify();
}

void focus_recipient_input(RecipientField& field, qui::Window& window) { field.input->focus_handle.focus(window); }

bool recipient_input_focused(const RecipientField& field, const qui::Window& window) {
    return field.input->focus_handle.is_focused(window);
}

std::vector<std::string> invalid_recipients(const RecipientField& to, const RecipientField& cc,
                                            const RecipientField& bcc) {
    std::vector<std::string> invalid;
    // Two passes keep the implausible chips of all fields ahead of the leftover text. That text is
    // listed even when it is a well-formed address, since it has not become a chip.
    for (const RecipientField* field : {&to, &cc, &bcc})
        for (const MailAddress& chip : field->chips)
            if (!is_plausible_address(chip.address)) invalid.push_back(chip.address);
    for (const RecipientField* field : {&to, &cc, &bcc})
        if (auto typed = field->typed_recipient_text(); !typed.empty()) invalid.push_back(std::move(typed));
    return invalid;
}

}  // namespace quillery
