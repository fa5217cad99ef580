// One address line of the composer (To, Cc or Bcc): accepted recipients as
// chips, then a one-line input whose text becomes chips on a trailing
// separator, Enter or leaving the input, with up to six known contacts
// proposed under it. The contact query runs in the background; its answer is
// applied only while the text it was asked for is still the input's.
#pragma once

#include "platform/shell_executor.h"
#include "input/text_input.h"
#include "models/address.h"
#include "qui/entity.h"
#include "qui/element.h"
#include "store/mail_archive.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillery {

// Emitted after every change of the chip list.
struct RecipientsChanged {};

class RecipientField : public qui::EntityBase, public qui::EventEmitter<RecipientsChanged> {
public:
    static constexpr std::size_t kShownSuggestions = 6;
    static constexpr std::uint64_t kQueriedContacts = 10;

    RecipientField(std::optional<MailArchive> store, std::unordered_set<std::string> own_addresses,
                   std::string placeholder, ShellExecutor executor);

    std::vector<MailAddress> chips;
    std::vector<MailAddress> suggestions;
    std::size_t highlighted = 0;
    bool suggestions_open = false;
    bool invalid = false;
    const std::string placeholder;
    qui::Entity<TextInput> input;

    // --- Operations of the composer ---
    // Turns the highlighted suggestion, or else the typed text, into chips;
    // true when something was taken.
    bool commit_recipients();
    void add_recipient(MailAddress address);
    void remove_recipient(std::string_view address);
    void set_recipients_text(std::string_view text);
    // The chips, then whatever the typed text parses to, without duplicates.
    std::vector<MailAddress> recipient_addresses() const;
    std::string recipient_list_text() const;
    std::string typed_recipient_text() const;

    // --- Reactions to the input ---
    void refresh_suggestions();
    void input_lost_focus();

private:
    friend std::shared_ptr<RecipientField> new_recipient_field(std::optional<MailArchive>, std::unordered_set<std::string>,
                                                               std::string, ShellExecutor);
    void handle_input_event(InputEvent event);
    void react(InputEvent event);
    void chips_changed();
    // Appends chips, empties the input and closes the list.
    void accept(std::vector<MailAddress> added);
    void apply_suggestions(std::uint64_t generation, Result<std::vector<MailAddress>> found);
    bool suggestions_current() const;

    std::optional<MailArchive> store_;
    std::unordered_set<std::string> own_addresses_;
    ShellExecutor executor_;
    std::uint64_t query_generation_ = 0;
    // The trimmed text the shown suggestions answer.
    std::string suggestions_for_;
    bool handling_ = false;
    std::vector<InputEvent> deferred_;
    qui::Subscription input_events_;
};

using RecipientFieldHandle = std::shared_ptr<RecipientField>;

// A field subscribed to its input's events.
RecipientFieldHandle new_recipient_field(std::optional<MailArchive> store, std::unordered_set<std::string> own_addresses,
                                         std::string placeholder, ShellExecutor executor = {});

qui::AnyElement render_recipient_field(const RecipientFieldHandle& field, qui::Window& window);

void focus_recipient_input(RecipientField& field, qui::Window& window);
bool recipient_input_focused(const RecipientField& field, const qui::Window& window);

// The addresses the send lists as invalid, in field order: implausible chip
// addresses of each field, then each field's leftover typed text.
std::vector<std::string> invalid_recipients(const RecipientField& to, const RecipientField& cc,
                                            const RecipientField& bcc);

}  // namespace quillery
