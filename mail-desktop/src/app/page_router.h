// What fills the main column for the current section, and the modal sheet
// over the window. Neither changes state; only their handlers do.
#pragma once

#include "shell/sections.h"
#include "qui/div.h"

#include <QString>
#include <memory>

namespace quillery {

class MailApp;

// What the mailbox view lists.
struct MailboxView {
    enum class Kind : std::uint8_t { Search, Scope, Account, Folder, Filter, Label };
    Kind kind = Kind::Scope;
    std::string text;  // search text or id
    MailboxScope scope{};
};

// The title a section shows (translated).
QString section_title(const MailApp& app, const Section& section);

qui::AnyElement render_page(const std::shared_ptr<MailApp>& app, qui::Window& window);
qui::AnyElement render_sheet_host(const std::shared_ptr<MailApp>& app, const SheetKind& sheet, qui::Window& window);

struct ConfirmTexts {
    const char* title;
    const char* body;
    const char* button;
};
ConfirmTexts confirm_texts(ConfirmKindTag tag);

}  // namespace quillery
