// Reading what a mailbox list shows, off the UI thread, and installing the
// result only while it is still the answer to the latest request.
#pragma once

#include "mailbox/mailbox_state.h"
#include "store/mail_archive.h"

#include <optional>
#include <vector>

namespace quillery {

class Shell;

// Everything one list read needs; owned by the job.
struct ListQueryInput {
    ListQueryKey key;
    std::vector<AgentDraft> drafts;
    std::optional<SavedFilter> saved_filter;
    MailArchive store;
    bool with_labels = false;
};

// Never fails: a store error gives an empty list and one "mailbox: " line on standard error.
MailboxListModel run_list_query(const ListQueryInput& input);

// The saved filter a Filter source shows, when it still exists.
const SavedFilter* shown_saved_filter(const Shell& shell, const ListSource& source);
// The key of the list the source shows now.
ListQueryKey list_query_key(const Shell& shell, const MailboxState& mailbox, const ListSource& source);
// Run on every render of the mailbox view: queries only when the key changed.
void refresh_list_query(MailboxState& mailbox, Shell& shell, const ListSource& source);
// Installs a finished query's model when it is still the pending one at the same revision.
void finish_list_query(MailboxState& mailbox, Shell& shell, MailboxListModel model, const ListQueryKey& key,
                       bool keep_scroll);
void apply_list_model(MailboxState& mailbox, const Shell& shell, MailboxListModel model, bool keep_scroll);
// A message another view asked to show: selected and scrolled to once listed.
void reveal_pending_message(MailboxState& mailbox);

}  // namespace quillery
