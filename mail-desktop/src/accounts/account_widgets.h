// Small blocks the account sheets, the settings pages and the composer share:
// the signature preview on a white page, the colour swatch row, the warning
// line, the sheet title and the labels and buttons of the account pages.
#pragma once

#include "mail_html/mail_document.h"
#include "models/signature.h"
#include "qui/div.h"
#include "qui/element.h"

#include <QString>
#include <array>
#include <memory>
#include <string>

namespace quillery {

class Shell;
struct AccountForm;

using SwatchPalette = std::array<const char*, 6>;

// Drawn with a light theme in either appearance, as recipients see it.
qui::AnyElement render_signature_preview(const SharedMailDocument& document, qui::Window& window);
// Target 0 writes the new account's colour, 1 the edited account's, 2 the signature accent.
qui::Div color_swatch_row(Shell& shell, AccountForm& form, const QString& caption, int target,
                          const SwatchPalette& palette, const std::string& current);
void pick_swatch_color(AccountForm& form, Shell& shell, int target, const std::string& hex);
qui::Div error_notice(const QString& message, int max_lines, double text_size);

qui::AnyElement sheet_title(const QString& text);
// "Nessuna", "Testo", "Costruttore" translated; "HTML" as it stands.
QString signature_kind_label(SignatureKind kind);
qui::AnyElement medium_label(const QString& text, qui::Hsla color);
qui::AnyElement small_label(const QString& text, qui::Hsla color);

// "Aggiungi casella", opening the add-account sheet: the page header's button, and the one of empty states.
qui::AnyElement render_add_account_button(Shell& shell, qui::Window& window);
qui::AnyElement add_account_button(Shell& shell, const std::string& id, qui::Window& window);

}  // namespace quillery
