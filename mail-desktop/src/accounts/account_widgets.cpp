/*
 * Builds the small elements shared by the account pages, and handles clicks on colour swatches and
 * add-account buttons. The signature preview is rendered while a light theme and an image filter
 * are temporarily in place; both are global state, so scope objects put them back before the
 * surrounding boxes are built. A swatch click writes its colour into the form and redraws, and the
 * new colour is stored only by a later save.
 */
#include "accounts/account_widgets.h"

#include "accounts/account_form.h"
#include "ui/accessible.h"
#include "core/ascii.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "mail_html/render_mail_html.h"
#include "qui/app.h"
#include "qui/text.h"
#include "accounts/preview_images.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/colour_swatch.h"
#include "ui/icons.h"

namespace quillery {

namespace {

// Puts a theme (or an image filter) in place for one scope and the previous one back.
class LightThemeScope {
public:
    // The whole theme is copied so the destructor can restore it exactly. Under a light theme
    // neither end does anything; under a dark one the accent is carried over to the light build.
    LightThemeScope() : saved_(current_theme()) {
        if (saved_.dark) install_theme(build_theme(false, saved_.accent_index));
    }
    ~LightThemeScope() {
        if (saved_.dark) install_theme(saved_);
    }
    // A copy would run the destructor a second time and could reinstall the saved theme at the
    // wrong moment.
    LightThemeScope(const LightThemeScope&) = delete;
    LightThemeScope& operator=(const LightThemeScope&) = delete;

private:
    Theme saved_;
};

// Wraps the current loader in PublicHttpsImages for the length of a scope. Without a slot or a
// loader nothing is replaced, and the empty saved_ tells the destructor to leave things alone.
class ImageFilterScope {
public:
    ImageFilterScope() {
        qui::App& app = qui::App::get();
        slot_ = app.global<RemoteImageLoaderSlot>();
        if (slot_ && slot_->loader) {
            saved_ = slot_->loader;
            slot_->loader = std::make_shared<PublicHttpsImages>(saved_);
        }
    }
    ~ImageFilterScope() {
        if (slot_ && saved_) slot_->loader = saved_;
    }
    ImageFilterScope(const ImageFilterScope&) = delete;
    ImageFilterScope& operator=(const ImageFilterScope&) = delete;

private:
    RemoteImageLoaderSlot* slot_ = nullptr;
    std::shared_ptr<RemoteImageLoader> saved_;
};

// The id joins target and colour, so the same colour in two rows still gives two distinct
// elements. Case is ignored when matching, so "#1A2B3C" is shown as selected for a stored
// "#1a2b3c".
qui::AnyElement swatch(Shell& shell, AccountForm& form, int target, const char* hex, const std::string& current) {
    const std::string colour(hex);
    const bool selected = colour.size() == current.size() && ascii::iequals(colour, current);
    return qui::into_element(colour_swatch("swatch-" + std::to_string(target) + "-" + colour, colour, selected,
                                           [ref = view_ref(shell, form), target, colour](const qui::ClickEvent&, qui::Window&) {
                                               ref([&](Shell& self, AccountForm& f) { pick_swatch_color(f, self, target, colour); });
                                           }));
}

}  // namespace

qui::AnyElement render_signature_preview(const SharedMailDocument& document, qui::Window& window) {
    qui::AnyElement drawn;
    {
        // Both scopes have to surround the render call and end with this block. They are undone in
        // reverse order, the loader first and then the theme.
        LightThemeScope light;
        ImageFilterScope images;
        drawn = render_mail_html(document, 1.0f, true, window);
    }
    // The negative margins take 20 off the top, 24 off each side and 32 off the bottom of the room
    // the document occupies.
    qui::Div inner = qui::div().mt(-20).mr(-24).mb(-32).ml(-24).child(std::move(drawn));
    // The text colour is fixed, because the user's theme is back in place by now and a dark one
    // would put light text on the preview.
    return qui::into_element(
        qui::div().w_full().text_size(13).text_color(srgb_to_hsla(0x18181B)).child(std::move(inner)));
}

qui::Div color_swatch_row(Shell& shell, AccountForm& form, const QString& caption, int target,
                          const SwatchPalette& palette, const std::string& current) {
    qui::Div swatches = qui::div().flex().flex_row().gap(8).pt(3).pb(3).pl(3);
    // std::move is only a cast here: the same row is used on every turn and collects one swatch
    // each time.
    for (const char* hex : palette) std::move(swatches).child(swatch(shell, form, target, hex, current));
    return qui::div()
        .flex()
        .flex_col()
        .gap(6)
        .child(qui::text(caption).font_weight(480).text_color(current_theme().text))
        .child(std::move(swatches));
}

// Target 2 goes into the signature draft, from which signature_from_form later picks it up. Any
// other number changes no colour and only redraws.
void pick_swatch_color(AccountForm& form, Shell& shell, int target, const std::string& hex) {
    if (target == 0) form.add_color = hex;
    if (target == 1) form.edit_color = hex;
    if (target == 2) form.signature_draft.fields.accentHex = hex;
    shell.redraw();
}

// The icon may not shrink, while the text has a minimum width of zero, so a long message wraps
// within the row and is cut at max_lines instead of pushing the row wider.
qui::Div error_notice(const QString& message, int max_lines, double text_size) {
    const Theme& theme = current_theme();
    return qui::div()
        .flex()
        .flex_row()
        .items_start()
        .gap(6)
        .text_size(text_size)
        .text_color(theme.danger)
        .child(qui::div().pt(2).flex_shrink_0().child(icon("exclamationmark.triangle.fill", text_size, theme.danger)))
        .child(qui::text(message).flex_1().min_w(0).line_clamp(max_lines));
}

qui::AnyElement sheet_title(const QString& text) {
    return qui::into_element(qui::text(text).text_size(19).font_weight(560).line_height(qui::LineHeight::px(24)).truncate());
}

qui::AnyElement medium_label(const QString& text, qui::Hsla color) {
    return qui::into_element(qui::text(text).font_weight(480).text_color(color));
}

qui::AnyElement small_label(const QString& text, qui::Hsla color) {
    return qui::into_element(qui::text(text).text_size(13).text_color(color));
}

qui::AnyElement add_account_button(Shell& shell, const std::string& id, qui::Window& window) {
    // A weak pointer keeps the button from prolonging the shell's life; a click after the shell is
    // gone does nothing.
    std::weak_ptr<Shell> weak = shell.weak_shell();
    const QString label = q(tr("Aggiungi casella"));
    return accessible(Button(id, ButtonVariant::Primary, ButtonSize::Medium)
                          .with_label(label)
                          .on_click([weak](const qui::ClickEvent&, qui::Window&) {
                              if (auto self = weak.lock()) self->open_sheet(SheetKind::of(SheetKind::Kind::AddAccount));
                          })
                          .render(window),
                      qui::AccessibleRole::Button, label);
}

// Differs from add_account_button in its fixed id and plus icon. The label is passed twice, once
// to be drawn and once as the accessible name.
qui::AnyElement render_add_account_button(Shell& shell, qui::Window& window) {
    std::weak_ptr<Shell> weak = shell.weak_shell();
    const QString label = q(tr("Aggiungi casella"));
    return accessible(Button("settings-add-account", ButtonVariant::Primary, ButtonSize::Medium)
                          .with_label(label)
                          .with_icon("plus")
                          .on_click([weak](const qui::ClickEvent&, qui::Window&) {
                              if (auto self = weak.lock()) self->open_sheet(SheetKind::of(SheetKind::Kind::AddAccount));
                          })
                          .render(window),
                      qui::AccessibleRole::Button, label);
}

}  // namespace quillery
