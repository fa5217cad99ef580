/*
 * Turns the composer's pending dialog value into a modal card with a title, a text, buttons and,
 * for sending later, a day and time picker. Each render starts from the dialog value and a context
 * holding the current time, and the user's choices go back through the action callbacks. The
 * schedule button and the Return key use the same future check, so within one render they agree on
 * whether the chosen time can be used. The setters at the end change the picker's values in place,
 * and a later render shows the result.
 */
#include "composer/composer_dialog_view.h"

#include "i18n/local_clock.h"
#include "composer/send_later.h"
#include "composer/send_later_menu.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/div.h"
#include "qui/focus_order.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/dropdown.h"

#include <fmt/format.h>

namespace quillery {

namespace {

using namespace composer_dialog;

// Joins several lambdas into one visitor, so that std::visit picks the one for the alternative
// held. The visits below have no catch-all branch, so a new dialog kind fails to compile until
// each of them handles it.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

// The label is the untranslated source text; it is looked up here, so callers must not pass text
// that is already translated.
qui::AnyElement button(std::string id, const char* label, ButtonVariant variant, ClickHandler handler) {
    return qui::into_element(Button(std::move(id), variant, ButtonSize::Medium).with_label(q(tr(label))).on_click(std::move(handler)));
}

std::vector<qui::AnyElement> dialog_buttons(const ComposerDialog& dialog, const ComposerDialogContext& context,
                                            const ComposerDialogActions& actions) {
    // These are lambdas so that a button is built only for a dialog that shows it. They capture by
    // reference, which is fine because they are used only during this call.
    const auto cancel = [&] { return button("composer-dialog-cancel", "Annulla", ButtonVariant::Secondary, actions.close); };
    const auto send = [&] { return button("composer-dialog-send", "Invia comunque", ButtonVariant::Primary, actions.send_anyway); };
    const auto ok = [&] { return button("composer-dialog-ok", "OK", ButtonVariant::Primary, actions.close); };
    std::vector<qui::AnyElement> buttons;
    std::visit(Overloaded{
                   [&](const MissingAttachment&) {
                       buttons.push_back(button("composer-dialog-attach", "Aggiungi allegato", ButtonVariant::Secondary, actions.attach));
                       buttons.push_back(cancel());
                       buttons.push_back(send());
                   },
                   [&](const NoSubject&) {
                       buttons.push_back(cancel());
                       buttons.push_back(send());
                   },
                   [&](const DemoSend&) { buttons.push_back(ok()); },
                   [&](const Message&) { buttons.push_back(ok()); },
                   [&](const SaveDraftPrompt&) {
                       buttons.push_back(button("composer-dialog-discard", "Non salvare", ButtonVariant::Secondary, actions.discard));
                       // An empty element that takes up the free width: it keeps the discard
                       // button at the left edge, apart from cancel and save at the right.
                       buttons.push_back(qui::into_element(qui::div().flex_grow(1)));
                       buttons.push_back(cancel());
                       buttons.push_back(button("composer-dialog-save", "Salva", ButtonVariant::Primary, actions.save));
                   },
                   [&](const SendLater& picker) {
                       buttons.push_back(cancel());
                       // Checked against the time of this render. A picker left open past its
                       // chosen time still shows an enabled button until the next render.
                       const std::optional<UtcTime> instant = future_send_later_instant(picker, context.now);
                       Button schedule("composer-dialog-schedule", ButtonVariant::Primary, ButtonSize::Medium);
                       // The builder calls change the button in place and their result is dropped,
                       // which is why the same object can be used again after std::move.
                       std::move(schedule).with_label(q(tr("Programma invio"))).with_icon("clock").set_disabled(!instant);
                       if (instant)
                           std::move(schedule).on_click([fn = actions.schedule, at = *instant](const qui::ClickEvent&, qui::Window& w) {
                               // Schedules the instant worked out at render time, not one
                               // recomputed at the click, so that the click matches the time the
                               // dialog was drawn with.
                               fn(at, w);
                           });
                       buttons.push_back(qui::into_element(std::move(schedule)));
                   },
               },
               dialog);
    return buttons;
}

// Shared by the hour and the minute: the options function supplies the menu entries, while the
// closed button shows the value padded to two digits, so 8 appears as "08".
qui::AnyElement number_dropdown(std::string id, unsigned value,
                                std::vector<qui::AnyElement> (*options)(unsigned, const DropdownStateHandle&, qui::Window&,
                                                                        std::function<void(unsigned)>),
                                std::function<void(unsigned)> choose, qui::Window& window) {
    Dropdown dropdown = new_dropdown(std::move(id), q(fmt::format("{:02}", value)), std::nullopt,
                                     ButtonVariant::Secondary, ButtonSize::Medium, false);
    dropdown.menu_width = 120;
    // Captures by value, so the menu does not depend on this function's parameters still existing
    // when it is opened.
    dropdown.menu = [value, options, choose](const DropdownStateHandle& state, qui::Window& w) {
        return options(value, state, w, choose);
    };
    return dropdown.render(window);
}

qui::AnyElement picker(const SendLater& values, const ComposerDialogContext& context, const ComposerDialogActions& actions,
                       qui::Window& window) {
    // The chips count from the local date, not the UTC one; near midnight the two can differ by a
    // day.
    const date::year_month_day today = to_local(context.now).day;
    qui::Div days = qui::div().flex().flex_row().flex_wrap().gap(6);
    // Offers offsets 0 to 13, where 0 is today and the picker's default of 1 is tomorrow. The
    // offset, not a date, is what gets stored, so it is always read relative to the current day.
    for (unsigned day = 0; day < 14; ++day) std::move(days).child(schedule_day_chip(day, today, values.day, actions.set_day));
    qui::Div time = qui::div()
                        .flex()
                        .flex_row()
                        .items_center()
                        .gap(8)
                        .text_size(13)
                        .child(qui::text(q(tr("Alle"))))
                        .child(number_dropdown("schedule-hour", values.hour, &schedule_hour_options, actions.set_hour, window))
                        .child(qui::text(":"))
                        .child(number_dropdown("schedule-minute", values.minute, &schedule_minute_options, actions.set_minute,
                                               window));
    return qui::into_element(qui::div().flex().flex_col().gap(12).child(std::move(days)).child(std::move(time)));
}

// The backdrop keeps presses from what lies under it.
void stop_press(const qui::MouseDownEvent&, qui::Window& window) { window.stop_propagation(); }

// What Return does while no control of the dialog has the focus: the main
// button of a dialog whose main button is the safe way on. A warning before
// a send has none, so that a Return meant for the text sends nothing.
ClickHandler default_choice(const ComposerDialog& dialog, const ComposerDialogContext& context,
                            const ComposerDialogActions& actions) {
    // std::visit needs the same return type from every branch, so those that can return nullptr
    // spell out ClickHandler. An empty handler means that Return has no default choice.
    return std::visit(Overloaded{
                          [&](const DemoSend&) { return actions.close; },
                          [&](const Message&) { return actions.close; },
                          [&](const SaveDraftPrompt&) { return actions.save; },
                          [&](const SendLater& picker) -> ClickHandler {
                              const std::optional<UtcTime> instant = future_send_later_instant(picker, context.now);
                              // With no future time chosen Return has nothing to do, in line with
                              // the disabled schedule button.
                              if (!instant) return nullptr;
                              return [fn = actions.schedule, at = *instant](const qui::ClickEvent&, qui::Window& w) { fn(at, w); };
                          },
                          [](const MissingAttachment&) -> ClickHandler { return nullptr; },
                          [](const NoSubject&) -> ClickHandler { return nullptr; },
                      },
                      dialog);
}

// Return presses the default choice, unless it is meant for a control of the dialog that has the focus.
void on_return(const ClickHandler& choose, const qui::KeyDownEvent& event, qui::Window& window) {
    // Without a default choice, or with a modifier held, the key is left untouched for other
    // handlers.
    if (!choose || event.keystroke.key != "enter" || event.keystroke.modifiers.any()) return;
    const qui::Element* focused = window.focused_element();
    // A focused button or dropdown inside the card handles Return itself. Without this check,
    // Return on a focused "Annulla" in the draft prompt would save the draft. A focused element
    // outside the card does not count.
    if (focused && qui::is_pressable(*focused) && qui::is_inside(focused, window.find_element("composer-dialog"))) return;
    window.stop_propagation();
    // Propagation is stopped before this test, so auto-repeats of a held key are swallowed too,
    // but only a fresh press chooses. A Return still held down from before the dialog appeared
    // therefore does not answer it.
    if (!event.is_held) choose(qui::ClickEvent{}, window);
}

// Does nothing when the dialog is gone or has become another kind, so a late choice from a day
// chip or dropdown cannot disturb whatever replaced the picker.
template <class F>
void change_picker(std::optional<ComposerDialog>& dialog, F&& change) {
    if (!dialog) return;
    if (auto* picker = std::get_if<SendLater>(&*dialog)) change(*picker);
}

}  // namespace

// A Message returns its title unchanged because it is stored translated; the fixed titles are
// translated on each call and so follow the current language.
std::string composer_dialog_title(const ComposerDialog& dialog) {
    return std::visit(Overloaded{
                          [](const MissingAttachment&) { return tr("Manca l'allegato?"); },
                          [](const NoSubject&) { return tr("Inviare senza oggetto?"); },
                          [](const DemoSend&) { return tr("Invio non disponibile nella demo"); },
                          [](const SaveDraftPrompt&) { return tr("Vuoi salvare la bozza?"); },
                          [](const Message& message) { return message.title; },
                          [](const SendLater&) { return tr("Invia più tardi"); },
                      },
                      dialog);
}

std::string composer_dialog_body(const ComposerDialog& dialog, const ComposerDialogContext& context) {
    return std::visit(Overloaded{
                          [](const MissingAttachment&) {
                              return tr("Nel testo parli di un allegato, ma non hai aggiunto nessun file.");
                          },
                          [](const NoSubject&) { return tr("Il messaggio non ha un oggetto."); },
                          [](const DemoSend&) {
                              return tr("Demo offline: l'invio è disattivato. La bozza resta salvata nell'archivio locale.");
                          },
                          [&](const SaveDraftPrompt&) {
                              // For a reopened draft only the changes since opening are at stake,
                              // while for a new message the whole text is, so the warning differs.
                              return context.has_opened_draft ? tr("Se non salvi, le modifiche andranno perse.")
                                                              : tr("Se non la salvi, il messaggio andrà perso.");
                          },
                          [](const Message& message) { return message.body; },
                          [&](const SendLater& picker) {
                              // Uses the same check as the schedule button, so a time that has
                              // passed turns the sentence into a request for a future one instead
                              // of promising a departure.
                              const auto instant = future_send_later_instant(picker, context.now);
                              if (!instant || !context.format_send_time) return tr("Scegli un orario futuro.");
                              return tr_args("Partirà %@.", {context.format_send_time(*instant)});
                          },
                      },
                      dialog);
}

// Gives a result only for an instant strictly after now. At exactly 10:00 local time, day 0 with
// 10:00 gives none, while day 0 with 10:01 is accepted. A choice that send_later_instant cannot
// turn into an instant also gives none.
std::optional<UtcTime> future_send_later_instant(const SendLater& picker, UtcTime now) {
    const auto instant = send_later_instant(now, picker.day, picker.hour, picker.minute);
    if (!instant || *instant <= now) return std::nullopt;
    return instant;
}

// Builds the whole overlay anew: the card with its text and buttons, centred on a backdrop that
// covers its parent. The dialog value is only read here; closing or changing it is left to the
// actions.
qui::AnyElement render_composer_dialog(const ComposerDialog& dialog, const ComposerDialogContext& context,
                                       const ComposerDialogActions& actions, qui::Window& window) {
    const Theme& theme = current_theme();
    const qui::Hsla edge = theme.dark ? qui::white().alpha_mul(0.14f) : theme.ink.alpha_mul(0.14f);
    const auto shadow = [&](double y, double blur, float opacity) {
        return qui::BoxShadow{.color = theme.ink.alpha_mul(opacity), .offset_x = 0, .offset_y = y, .blur = blur,
                              .spread = 0, .inset = false};
    };
    // on_return finds the card by this id to tell whether the focus is inside it, so the two
    // strings must stay the same.
    qui::Div card = qui::div()
                        .id("composer-dialog")
                        .flex()
                        .flex_col()
                        .gap(12)
                        .p(24)
                        .w(460)
                        .max_w(qui::pct(90))
                        .rounded(20)
                        .border(1)
                        .border_color(edge)
                        .bg(theme.surface)
                        .text_color(theme.text)
                        .shadow({shadow(3, 6, 0.08f), shadow(11, 11, 0.07f), shadow(26, 15, 0.04f)})
                        .child(qui::text(q(composer_dialog_title(dialog))).text_size(17).font_weight(560))
                        .child(qui::text(q(composer_dialog_body(dialog, context))).text_size(13).text_color(theme.text_secondary));
    if (const auto* values = std::get_if<SendLater>(&dialog)) std::move(card).child(picker(*values, context, actions, window));
    // The buttons come last, below the picker when there is one, and wrap onto further lines if
    // long translations do not fit the card's width.
    std::move(card).child(qui::div().flex().flex_row().flex_wrap().justify_end().gap(8).pt(12).children(
        dialog_buttons(dialog, context, actions)));
    return qui::into_element(qui::div()
                                 .id("composer-dialog-backdrop")
                                 .absolute()
                                 .inset_0()
                                 .flex()
                                 .items_center()
                                 .justify_center()
                                 .bg(qui::black().with_alpha(theme.dark ? 0.45f : 0.22f))
                                 .on_mouse_down(qui::MouseButton::Left, stop_press)
                                 .on_mouse_down(qui::MouseButton::Right, stop_press)
                                 .on_key_down([choose = default_choice(dialog, context, actions)](const qui::KeyDownEvent& event,
                                                                                                  qui::Window& w) {
                                     // The default choice was fixed when this element was built,
                                     // so for the picker Return schedules the same instant as the
                                     // button of that render.
                                     on_return(choose, event, w);
                                 })
                                 // Holds the keys while pending; Escape drops it, whatever the variant.
                                 .layer({.dismiss = [close = actions.close](qui::Window& w) { close(qui::ClickEvent{}, w); }})
                                 .child(std::move(card)));
}

// Like the two setters below, it stores the number as given, without a range check, and does not
// redraw. Whether day, hour and minute together make a usable time is decided at the next render
// by future_send_later_instant.
void set_send_later_day(std::optional<ComposerDialog>& dialog, unsigned day) {
    change_picker(dialog, [day](SendLater& p) { p.day = day; });
}
void set_send_later_hour(std::optional<ComposerDialog>& dialog, unsigned hour) {
    change_picker(dialog, [hour](SendLater& p) { p.hour = hour; });
}
void set_send_later_minute(std::optional<ComposerDialog>& dialog, unsigned minute) {
    change_picker(dialog, [minute](SendLater& p) { p.minute = minute; });
}

}  // namespace quillery
