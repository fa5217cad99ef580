// The composer window's element tree: the title bar with its actions, the
// header rows with the sender picker and the address fields, the toolbar and
// editor area, the drop overlay, the dialog layer and the caption buttons.
#include "ui/window_controls.h"
#include "assistant/assistant_panel.h"
#include "composer/attachment_list.h"
#include "composer/composer.h"
#include "composer/composer_window.h"
#include "core/unicode.h"
#include "i18n/qt_text.h"
#include "input/text_input_element_field.h"
#include "composer/composer_window_parts.h"
#include "composer/format_bar.h"
#include "composer/send_later_menu.h"
#include "i18n/translator.h"
#include "qui/div.h"
#include "qui/overlay.h"
#include "qui/text.h"
#include "qui/window.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/button.h"
#include "ui/dropdown.h"
#include "input/form_field.h"
#include "ui/icons.h"
#include "ui/layers.h"

namespace quillery {

namespace {

// Used twice: as the fixed height of the title bar, and in render() to centre the caption buttons
// over it as (52 - button height) / 2. Those buttons are not children of the bar, so both uses
// have to take the same value to stay aligned.
constexpr double kTitleBarHeight = 52;

qui::AnyElement separator() {
    return qui::into_element(qui::div().h(1).w_full().flex_shrink_0().bg(current_theme().border));
}

// The separator stays without a sender name, so every account reads alike.
std::string sender_label(const Account& account) { return account.senderName + " · " + account.email; }

// Lays out one header row: a 58 wide label on the left, then the content elements on a line that
// takes the remaining width. The label goes through tr() here, so callers pass the untranslated
// key. With with_separator set, a rule inset by the same 24 as the row is added below.
qui::AnyElement field_row(const char* label, std::vector<qui::AnyElement> content, bool with_separator) {
    const Theme& theme = current_theme();
    qui::Div line = qui::div().flex().flex_row().flex_1().min_w(0).min_h(40).items_center().gap(8);
    for (auto& element : content) {
        // An AnyElement can be null, and dereferencing it here would crash, hence the check. Each
        // real element is handed the row's label as its caption, since the label is drawn as a
        // separate text beside it.
        if (element) caption_entry(*element, q(tr(label)), std::nullopt);
        // The result of child() is dropped and line is used again later, so the call on an rvalue
        // changes line in place. The other builders in these functions rely on the same pattern
        // when they add children conditionally.
        std::move(line).child(std::move(element));
    }
    // items_start keeps the label at the top when the content grows. The label box is 40 high and
    // the content line at least 40, so a one-line row looks centred, while content 96 high leaves
    // the label level with its first 40.
    qui::Div row = qui::div()
                       .flex()
                       .flex_col()
                       .flex_shrink_0()
                       .child(qui::div()
                                  .flex()
                                  .flex_row()
                                  .items_start()
                                  .gap(12)
                                  .px(24)
                                  .py(2)
                                  .child(qui::div()
                                             .flex()
                                             .items_center()
                                             .w(58)
                                             .h(40)
                                             .flex_shrink_0()
                                             .text_size(13)
                                             .text_color(theme.text_muted)
                                             .child(qui::text(q(tr(label)))))
                                  .child(std::move(line)));
    if (with_separator) std::move(row).child(qui::div().px(24).child(separator()));
    return qui::into_element(std::move(row));
}

// Builds the dropdown for choosing among several accounts. The trigger shows the current sender,
// or a prompt when sender_account() finds none. The item list comes from a callback instead of
// being built here, so it reads the accounts, the selection and the sending flag as they are when
// the menu is made.
qui::AnyElement sender_picker(Composer& composer) {
    const Account* chosen = composer.sender_account();
    const QString label = chosen ? q(sender_label(*chosen)) : q(tr("Scegli la casella"));
    Dropdown picker = new_dropdown("composer-sender", label, std::nullopt, ButtonVariant::Ghost, ButtonSize::Small, false);
    picker.menu_width = 320;
    // The callback may outlive this render, so it holds a weak pointer: a strong one would keep
    // the composer alive through its own menu. If the composer is gone when the callback runs, the
    // menu is empty.
    std::weak_ptr<Composer> weak = composer.weak();
    picker.menu = [weak](const DropdownStateHandle& state, qui::Window& window) {
        std::vector<qui::AnyElement> items;
        auto alive = weak.lock();
        if (!alive) return items;
        for (std::size_t i = 0; i < alive->opening.accounts.size(); ++i) {
            const Account& account = alive->opening.accounts[i];
            DropdownItem item;
            item.dropdown_state = state;
            item.id = "composer-sender-item-" + std::to_string(i);
            item.label = q(account.senderName);
            item.description = q(account.email);
            item.one_line_description = true;
            item.leading = qui::into_element(account_avatar(account, 40));
            item.large_icon = true;
            item.selected = account.id == alive->account_id;
            // The sender must not change while a mail is going out. The trigger is merely dimmed
            // below, so it is this flag on the items that marks the choice as unavailable.
            item.disabled = alive->sending;
            // The id is copied into the handler, as the account reference belongs to a vector
            // inside the composer and may not be valid by the time of the click. The composer is
            // locked again for the same reason: it can close between opening the menu and picking
            // an item.
            item.on_click = [weak, id = account.id](const qui::ClickEvent&, qui::Window&) {
                if (auto picked = weak.lock()) {
                    picked->account_id = id;
                    picked->notify();
                }
            };
            items.push_back(item.render(window));
        }
        return items;
    };
    return qui::into_element(qui::div().ml(-12).opacity(composer.sending ? 0.6f : 1.0f).child(std::move(picker)));
}

// Chooses what the "Da" row shows. Two or more accounts give the picker; a single one gives plain
// text, but only if it is the account the composer is set to. No accounts, or a single account
// with another id, ends at the muted notice.
qui::AnyElement sender_element(Composer& composer) {
    const Theme& theme = current_theme();
    const auto& accounts = composer.opening.accounts;
    if (accounts.size() >= 2) return sender_picker(composer);
    if (accounts.size() == 1 && accounts.front().id == composer.account_id) {
        return qui::into_element(
            qui::text(q(sender_label(accounts.front()))).id("composer-sender-label").truncate().text_color(theme.text));
    }
    return qui::into_element(qui::text(q(tr("Nessuna casella collegata"))).text_color(theme.text_muted));
}

// An empty element that takes up free width. One after the sender pushes it to the left; one on
// each side of the window title keeps the title in the middle of the space left over.
qui::AnyElement grow() { return qui::into_element(qui::div().flex_1()); }

// Collects one or two elements for field_row() and leaves out a null second one, which is how the
// "A" row drops its Cc button. It uses push_back because an initializer list would copy its
// elements, whereas these are moved.
std::vector<qui::AnyElement> elements(qui::AnyElement a, qui::AnyElement b = nullptr) {
    std::vector<qui::AnyElement> list;
    list.push_back(std::move(a));
    if (b) list.push_back(std::move(b));
    return list;
}

// Wraps the subject input in an area that fills the row, so a press beside the text also puts the
// cursor in the field.
qui::AnyElement subject_element(Composer& composer, qui::Window& window) {
    std::weak_ptr<Composer> weak = composer.weak();
    return qui::into_element(qui::div()
                                 .id("composer-subject")
                                 .flex_1()
                                 .min_w(0)
                                 .font_weight(480)
                                 .cursor_text()
                                 .on_mouse_down(qui::MouseButton::Left,
                                                [weak](const qui::MouseDownEvent&, qui::Window& w) {
                                                    auto alive = weak.lock();
                                                    // Focus is requested only when the subject lacks it,
                                                    // so a press in a field already being edited does
                                                    // not focus it a second time.
                                                    if (alive && !alive->subject->focus_handle.is_focused(w))
                                                        alive->subject->focus_handle.focus(w);
                                                })
                                 .child(text_input_field(composer.subject.shared(), window, "composer-subject-input")));
}

// Stacks the rows from sender to subject, then the attachment strip if there is one. The Cc and
// Ccn rows and the button that reveals them exclude each other through show_cc: the button sets it
// and notifies, and the next render has the two rows in place of the button.
qui::AnyElement header_block(Composer& composer, qui::Window& window) {
    qui::Div block = qui::div().flex().flex_col().flex_shrink_0();
    std::move(block).child(field_row("Da", elements(sender_element(composer), grow()), true));
    qui::AnyElement show_cc;
    if (!composer.show_cc) {
        show_cc = Button("composer-show-cc", ButtonVariant::Ghost, ButtonSize::Small)
                      .with_label(q(tr("Cc e Ccn")))
                      .on_click(on_composer(composer, [](Composer& c, qui::Window&) {
                          c.show_cc = true;
                          c.notify();
                      }))
                      .render(window);
    }
    std::move(block).child(field_row("A", elements(render_recipient_field(composer.to, window), std::move(show_cc)), true));
    if (composer.show_cc) {
        std::move(block).child(field_row("Cc", elements(render_recipient_field(composer.cc, window)), true));
        std::move(block).child(field_row("Ccn", elements(render_recipient_field(composer.bcc, window)), true));
    }
    const bool has_attachments = !composer.attachments.empty();
    // The separator under the subject depends on the attachments because render() already draws
    // one below this whole block. Without attachments that one closes the subject row, and a
    // second here would double the line; with them, this one divides the subject from the chips.
    std::move(block).child(field_row("Oggetto", elements(subject_element(composer, window)), has_attachments));
    // The strip scrolls sideways, so many attachments do not make the header taller and take
    // height from the editor. With no attachments it is left out entirely, along with its padding.
    if (has_attachments) {
        qui::Div row = qui::div()
                           .id("composer-attachments")
                           .flex()
                           .flex_row()
                           .flex_shrink_0()
                           .overflow_x_scroll()
                           .px(24)
                           .py(10)
                           .gap(8);
        for (auto& chip : attachment_chips(composer, window)) std::move(row).child(std::move(chip));
        std::move(block).child(std::move(row));
    }
    return qui::into_element(std::move(block));
}

// The shared condition for both send buttons: no send in progress, a chosen account, and at least
// one address in the "A" field. Addresses in Cc or Ccn alone do not count, so a mail with just
// those keeps the buttons disabled.
bool can_send(const Composer& composer) {
    return !composer.sending && !composer.account_id.empty() && !composer.to->recipient_addresses().empty();
}

// Returns one of two different elements under the same id: a plain disabled button when the mail
// cannot be sent, which has no menu to open, or a dropdown with the send-later choices.
qui::AnyElement later_button(Composer& composer, qui::Window& window, bool sendable) {
    const QString label = q(tr("Più tardi"));
    const QString tooltip = q(tr("Invia più tardi"));
    if (!sendable) {
        return Button("composer-later", ButtonVariant::Secondary, ButtonSize::Medium)
            .with_label(label)
            .with_icon("clock")
            .with_tooltip(tooltip)
            .set_disabled(true)
            .render(window);
    }
    Dropdown later;
    later.id = "composer-later";
    later.menu_width = 260;
    later.align_right = true;
    later.trigger = [label, tooltip](bool) { return send_later_trigger(label, tooltip); };
    std::weak_ptr<Composer> weak = composer.weak();
    // The menu takes the time from the executor when it is built, not when the title bar was
    // rendered, so the times offered do not lag behind in a window left open. The choices run on
    // the live composer, hence the weak pointer and the empty list if it is gone.
    later.menu = [weak](const DropdownStateHandle& state, qui::Window& w) {
        auto alive = weak.lock();
        if (!alive) return std::vector<qui::AnyElement>{};
        return send_later_menu(alive->opening.executor.utc_now(), state, w, composer_send_later_choices(*alive));
    };
    // Kept at its size like the buttons beside it: a long subject shortens the title instead.
    return qui::into_element(qui::div()
                                 .flex_shrink_0()
                                 .on_mouse_down(qui::MouseButton::Left,
                                                [](const qui::MouseDownEvent&, qui::Window& w) { w.stop_propagation(); })
                                 .child(std::move(later)));
}

// Places the title between two growing spacers and the actions to its right. The title may shrink
// to nothing and is truncated, while the saved notice and the wrapped buttons refuse to shrink, so
// a long subject never squeezes them. The right padding holds the actions away from the window's
// edge.
qui::AnyElement title_bar(Composer& composer, qui::Window& window, const std::string& title) {
    const Theme& theme = current_theme();
    // Evaluated once and passed on, so the "Più tardi" button, the "Invia" button and its tooltip
    // agree within one render.
    const bool sendable = can_send(composer);
    qui::Div bar = qui::div()
                       .flex()
                       .flex_row()
                       .relative()
                       .h(kTitleBarHeight)
                       .flex_shrink_0()
                       .items_center()
                       .gap(8)
                       .pl(16)
                       .pr(148)
                       .child(title_strip())
                       .child(grow())
                       .child(qui::text(q(title)).id("composer-title").truncate().min_w(0).font_weight(480).text_color(theme.text))
                       .child(grow());
    // Shown while the flag is set. It sits after the second spacer, so its appearance takes width
    // from the spacers and the title instead of moving the buttons.
    if (composer.saved_notice) {
        std::move(bar).child(
            qui::text(q(tr("Bozza salvata"))).id("composer-saved").text_size(12).flex_shrink_0().text_color(theme.text_muted));
    }
    // The wrapper stops the left press from travelling on to the handlers of the elements around
    // it, so pressing the trash icon is not also taken as a press on the bar. The send-later
    // dropdown is wrapped in the same way.
    std::move(bar)
        .child(qui::div()
                   .flex_shrink_0()
                   .on_mouse_down(qui::MouseButton::Left,
                                  [](const qui::MouseDownEvent&, qui::Window& w) { w.stop_propagation(); })
                   .child(IconButton{.on_click = on_composer(composer, [](Composer& c, qui::Window&) { delete_composer_draft_now(c); }),
                                     .tooltip = q(tr("Elimina bozza")),
                                     .icon = "trash",
                                     .id = "composer-delete",
                                     .size = 30,
                                     .icon_size = 14}
                              .render(window)))
        .child(Button("composer-attach", ButtonVariant::Secondary, ButtonSize::Medium)
                   .with_label(q(tr("Allega")))
                   .with_icon("paperclip")
                   .with_tooltip(q(tr("Allega file (o trascinali nella finestra)")))
                   .set_disabled(composer.sending)
                   .on_click(on_composer(composer, [](Composer& c, qui::Window& w) { pick_attachments(c, w); }))
                   .render(window))
        .child(later_button(composer, window, sendable))
        .child(Button("composer-send", ButtonVariant::Primary, ButtonSize::Medium)
                   .with_label(q(composer.sending ? tr("Invio…") : tr("Invia")))
                   .with_icon("paperplane.fill")
                   .with_tooltip(sendable ? q(tr("Invia") + " (Ctrl+Enter)") : q(tr("Aggiungi almeno un destinatario")))
                   .set_disabled(!sendable)
                   .on_click(on_composer(composer, [](Composer& c, qui::Window&) { send_now_from_composer(c); }))
                   .render(window));
    return qui::into_element(std::move(bar));
}

// Covers the window while files are dragged over it from outside. The absolute position with zero
// insets is measured against the root, which render() makes relative. The element is in the tree
// at all times and merely hidden when there is no drag.
qui::AnyElement drop_overlay(const qui::Window& window) {
    const Theme& theme = current_theme();
    qui::Div overlay = qui::div().id("composer-drop-overlay").absolute().inset_0().p(12);
    if (!window.external_drag_over()) std::move(overlay).hidden();
    return qui::into_element(std::move(overlay).child(qui::div()
                                                          .size_full()
                                                          .flex()
                                                          .items_center()
                                                          .justify_center()
                                                          .gap(8)
                                                          .rounded(16)
                                                          .border(2)
                                                          .border_color(theme.accent)
                                                          .bg(theme.accent_soft.alpha_mul(0.6f))
                                                          .text_size(15)
                                                          .font_weight(560)
                                                          .text_color(theme.accent)
                                                          .child(icon("paperclip", 15, theme.accent))
                                                          .child(qui::text(q(tr("Rilascia per allegare"))))));
}

}  // namespace

std::string composer_window_title(const Composer& composer) {
    const std::string& subject = composer.subject->text();
    if (!unicode::is_blank(subject)) return subject;
    // Reached with a blank subject. Both reply kinds share one title and forwards have their own;
    // a new mail and a reopened draft break out to the general title below. For example, a
    // ReplyAll with a blank subject is titled tr("Risposta").
    switch (composer.kind) {
        case ComposerKind::Reply:
        case ComposerKind::ReplyAll: return tr("Risposta");
        case ComposerKind::Forward: return tr("Inoltro");
        case ComposerKind::New:
        case ComposerKind::Draft: break;
    }
    return tr("Nuovo messaggio");
}

// Builds the whole tree anew from the composer's current fields, so handlers only have to change a
// field and call notify(). Children are added from back to front: content, drop overlay, dialog,
// caption buttons.
qui::AnyElement Composer::render(qui::Window& win) {
    const Theme& theme = current_theme();
    const std::string title = composer_window_title(*this);
    // The native title is set only when the text differs from the last one set, which window_title
    // remembers. Without this, each render, such as one for a change in the body, would set the
    // same title again.
    if (title != window_title) {
        win.set_title(q(title));
        window_title = title;
    }
    qui::Div root = qui::div()
                        .id("composer")
                        .key_context("Composer")
                        .track_focus(focus)
                        .group("composer")
                        .size_full()
                        .relative()
                        .flex()
                        .flex_col()
                        .font_family("Google Sans Flex")
                        .text_size(14)
                        .font_weight(380)
                        .line_height(qui::LineHeight::factor(1.252))
                        .text_color(theme.text)
                        .bg(theme.surface);
    add_composer_actions(*this, root);
    // The middle row takes the height the title bar leaves, and its left column the width the
    // assistant leaves. The zero basis and zero minimum sizes let them shrink below their content,
    // so a long body does not push the layout beyond the window.
    std::move(root)
        .child(title_bar(*this, win, title))
        .child(separator())
        .child(qui::div()
                   .flex()
                   .flex_row()
                   .flex_1()
                   .flex_basis(qui::px(0))
                   .min_h(0)
                   .child(qui::div()
                              .flex()
                              .flex_col()
                              .flex_1()
                              .flex_basis(qui::px(0))
                              .min_w(0)
                              .min_h(0)
                              .child(header_block(*this, win))
                              .child(separator())
                              .child(render_composer_toolbar(*this, win))
                              .child(render_composer_editor(*this, win)))
                   .child(render_composer_assistant(*this, win)))
        .child(drop_overlay(win));
    // The dialog and the caption buttons are lifted to named layers instead of relying on child
    // order alone. The caption buttons have their own layer and are added whether or not a dialog
    // is open.
    if (dialog) std::move(root).child(qui::lifted(render_pending_dialog(*this, win), layers::kSheet));
    std::move(root).child(qui::lifted(window_controls(win, (kTitleBarHeight - kCaptionButtonHeight) / 2), layers::kWindowControls));
    qui::AnyElement element = qui::into_element(std::move(root));
    // The field order is applied last because it needs the finished element: all rows, the dialog
    // included, must already be in the tree, and root has been moved from by now.
    order_field_ring(*element, composer_field_ring(*this));
    return element;
}

}  // namespace quillery
