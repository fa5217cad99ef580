/*
 * Lays a monospace text beside a small copy button on a subtle panel. The button writes the text
 * to the clipboard as it was when the block was built.
 */
#include "ui/code_block.h"

#include "i18n/translator.h"
#include "qui/clipboard.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/button.h"

namespace quillery {

qui::Div code_block(std::string button_id, QString text) {
    const Theme& theme = current_theme();
    // The handler captures its own copy of `text`. The button must be made before the return
    // below, which moves `text` into the visible element.
    Button copy = Button(std::move(button_id), ButtonVariant::Secondary, ButtonSize::Small)
                      .with_label(QString::fromStdString(tr("Copia")))
                      .with_icon("doc.on.doc")
                      .on_click([text](const qui::ClickEvent&, qui::Window&) { qui::write_clipboard({.text = text, .private_data = std::nullopt}); });
    return qui::div()
        .flex()
        .flex_row()
        .items_start()
        .p(12)
        .gap(12)
        .rounded(12)
        .bg(theme.surface_subtle)
        .border(1)
        .border_color(theme.border)
        .child(qui::div().flex_1().min_w(0).font_family("Consolas").text_size(12).text_color(theme.text).child(
            qui::text(std::move(text))))
        .child(std::move(copy));
}

}  // namespace quillery
