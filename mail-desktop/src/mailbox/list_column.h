// The left column of the mailbox view: title and count, toolbar with the
// account choice and quick filters, criteria chips or the filter editor, and
// the rows or an empty state.
#pragma once

#include "input/text_field.h"
#include "mailbox/mailbox_state.h"
#include "qui/element.h"

#include <QString>
#include <memory>

namespace qui {
class Window;
}

namespace quillery {

class Shell;

QString list_title(const Shell& shell, const ListSource& source);
// The criteria and account choice the column shows: the saved filter's, or the list's own.
struct ShownCriteria {
    MessageFilter filter;
    std::set<std::string> accounts;
    bool saved = false;
};
ShownCriteria shown_criteria(const Shell& shell, const MailboxState& mailbox, const ListSource& source);
bool criteria_in_force(const ShownCriteria& shown);

// `search_input` is the top search field, which the search list's title row can empty.
qui::AnyElement render_list_column(Shell& shell, MailboxState& mailbox, const TextInputHandle& search_input,
                                   const ListSource& source, std::shared_ptr<const MailboxListModel> model, double width,
                                   qui::Window& window);

}  // namespace quillery
