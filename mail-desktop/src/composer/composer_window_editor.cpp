// The scrolling editor area under the toolbar: the body, the account's
// signature as recipients will see it, and the quoted original.
#include "accounts/account_widgets.h"
#include "composer/composer_window.h"
#include "composer/composer_window_parts.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "input/text_input_element_field.h"
#include "qui/div.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/icons.h"

namespace quillery {

namespace {

// Keeps a press on a toggle from reaching the editor area around it, whose own mouse-down handler
// would move the keyboard focus into the body.
void keep_press(const qui::MouseDownEvent&, qui::Window& window) { window.stop_propagation(); }

// The parsed signature, parsed again only when its HTML changed.
const SharedMailDocument& signature_document(Composer& composer, const std::string& html) {
    // The HTML itself is the cache key, so a switch to another account or an edited signature is
    // noticed on the next render. The returned reference points into composer.signature_preview
    // and holds only until the next emplace here.
    if (!composer.signature_preview || composer.signature_preview->first != html)
        composer.signature_preview.emplace(html, parse_mail_html(html, {}, tr(kSafeLimitsText)));
    return composer.signature_preview->second;
}

// The heading with the account's name and its toggle is drawn even when the signature is left out,
// since that is the only place in this block where it can be added again.
qui::AnyElement signature_block(Composer& composer, qui::Window& window, const Account& account, const std::string& html) {
    const Theme& theme = current_theme();
    qui::Div block = qui::div().id("composer-signature").flex().flex_col().gap(6).child(
        qui::div()
            .flex()
            .flex_row()
            .items_center()
            .gap(6)
            .child(qui::text(q(tr_args("Firma · %@", {account.displayName}))).text_size(12).text_color(theme.text_muted))
            .child(qui::text(q(composer.include_signature ? tr("Rimuovi") : tr("Aggiungi")))
                       .id("composer-signature-toggle")
                       .text_size(12)
                       .font_weight(560)
                       .text_color(theme.accent)
                       .cursor_pointer()
                       .on_mouse_down(qui::MouseButton::Left, keep_press)
                       .on_click(on_composer(composer, [](Composer& c, qui::Window&) {
                           // Changes this composer alone; the account's signature is not touched.
                           // The label and the preview both follow from the flag on the next
                           // render.
                           c.include_signature = !c.include_signature;
                           c.notify();
                       }))));
    // The preview sits on white whatever the theme, because the block shows the signature as
    // recipients will see it. It is parsed only when shown, so a signature switched off costs
    // nothing here.
    if (composer.include_signature) {
        std::move(block).child(qui::div()
                                   .id("composer-signature-preview")
                                   .px(16)
                                   .py(14)
                                   .rounded(12)
                                   .bg(qui::white())
                                   .border(1)
                                   .border_color(theme.border)
                                   .cursor(qui::Cursor::Default)
                                   .child(render_signature_preview(signature_document(composer, html), window)));
    }
    return qui::into_element(std::move(block));
}

qui::AnyElement quoted_block(Composer& composer) {
    const Theme& theme = current_theme();
    // Only a forward gets its own label; a reply, a draft or a restored new mail with quoted text
    // falls under the general one.
    const std::string label = composer.kind == ComposerKind::Forward ? tr("Messaggio inoltrato") : tr("Testo originale");
    qui::Div block = qui::div().flex().flex_col().child(
        qui::div()
            .id("composer-quoted-toggle")
            .flex()
            .flex_row()
            .items_center()
            .gap(6)
            .text_size(13)
            .text_color(theme.text_muted)
            .hover([&theme](qui::StyleSetter& s) { s.text_color(theme.text_secondary); })
            .cursor_pointer()
            .on_mouse_down(qui::MouseButton::Left, keep_press)
            .on_click(on_composer(composer, [](Composer& c, qui::Window&) {
                c.show_quoted = !c.show_quoted;
                c.notify();
            }))
            .child(icon(composer.show_quoted ? "chevron.down" : "chevron.right", 10))
            .child(qui::text(q(label))));
    // The quoted text is shown as plain text outside the body input, so it can be read here but
    // not edited. Folding it changes only show_quoted, while composer.quoted stays as it is.
    if (composer.show_quoted) {
        std::move(block).child(qui::div().id("composer-quoted").pt(8).pl(16).text_size(13).text_color(theme.text_secondary).child(
            qui::text(composer.quoted)));
    }
    return qui::into_element(std::move(block));
}

}  // namespace

// Stacks body, signature and quote in one scrolling column. The zero flex basis and zero minimum
// height let the column shrink to the space left and scroll inside it instead of growing with its
// content. The scroll handle and the "composer-body" id are also what scroll_composer_to_end
// measures by, so a renamed id must change there too.
qui::AnyElement render_composer_editor(Composer& composer, qui::Window& window) {
    std::weak_ptr<Composer> weak = composer.weak();
    qui::Div area = qui::div()
                        .id("composer-editor")
                        .flex()
                        .flex_col()
                        .flex_1()
                        .flex_basis(qui::px(0))
                        .min_h(0)
                        .gap(16)
                        .p(24)
                        .overflow_y_scroll()
                        .track_scroll(composer.editor_scroll)
                        .cursor_text()
                        .on_mouse_down(qui::MouseButton::Left,
                                       [weak](const qui::MouseDownEvent&, qui::Window& w) {
                                           // A press on the empty space around the body focuses
                                           // it. When the body already has the focus nothing is
                                           // done, so the press does not focus it a second time.
                                           auto alive = weak.lock();
                                           if (alive && !alive->body->focus_handle.is_focused(w)) focus_composer_body(*alive, w);
                                       })
                        .child(qui::div().flex_shrink_0().min_h(240).child(
                            text_input_field(composer.body.shared(), window, "composer-body")));
    // The block needs both a sender account and a signature that yields HTML. Without either the
    // body is followed directly by the quote, if there is one.
    if (const Account* account = composer.sender_account()) {
        if (auto html = signature_html(account_signature(*account)))
            std::move(area).child(signature_block(composer, window, *account, *html));
    }
    if (!composer.quoted.empty()) std::move(area).child(quoted_block(composer));
    return qui::into_element(std::move(area));
}

}  // namespace quillery
