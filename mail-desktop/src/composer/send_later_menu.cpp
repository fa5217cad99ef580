/*
 * Builds the elements of the send-later menu and of the custom picker's day, hour and minute
 * choices. Nothing is stored here: the current selection comes in as arguments and a click goes
 * out through the caller's callbacks. Handlers run after these functions have returned, so each
 * one owns copies of the callback and value it needs. The times themselves come from the presets
 * computed for `now`.
 */
#include "composer/send_later_menu.h"

#include "i18n/local_clock.h"
#include "composer/send_later.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/div.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/menu.h"

#include <fmt/format.h>

namespace quillery {

namespace {

QString two_digits(unsigned value) { return q(fmt::format("{:02}", value)); }

// An entry is marked only when it equals `current`, so a value outside the list leaves none
// selected. The id prefix keeps the hour and minute entries apart, as both lists contain values
// such as 0 and 15.
std::vector<qui::AnyElement> number_options(std::string_view id, std::vector<unsigned> values, unsigned current,
                                            const DropdownStateHandle& state, qui::Window& window,
                                            const std::function<void(unsigned)>& choose) {
    std::vector<qui::AnyElement> items;
    for (const unsigned value : values) {
        DropdownItem item;
        item.id = fmt::format("{}-{}", id, value);
        item.label = two_digits(value);
        item.selected = value == current;
        item.dropdown_state = state;
        item.on_click = [choose, value](const qui::ClickEvent&, qui::Window&) { choose(value); };
        items.push_back(item.render(window));
    }
    return items;
}

}  // namespace

qui::AnyElement send_later_trigger(QString label, QString tooltip) {
    return qui::into_element(Button("composer-later-trigger", ButtonVariant::Secondary, ButtonSize::Medium)
                                 .with_label(std::move(label))
                                 .with_icon("clock")
                                 .with_tooltip(std::move(tooltip)));
}

// The presets are fixed when the menu is built. A click passes on the instant computed then, even
// if the menu has been open for a while.
std::vector<qui::AnyElement> send_later_menu(UtcTime now, const DropdownStateHandle& state, qui::Window& window,
                                             const SendLaterChoices& choices) {
    std::vector<qui::AnyElement> entries;
    entries.push_back(qui::into_element(menu_section_label(q(tr("Invia più tardi")))));
    const std::vector<SchedulePreset> presets = schedule_presets(now);
    for (std::size_t i = 0; i < presets.size(); ++i) {
        // The time shown is read back from the instant, so label and send time cannot differ, also
        // for the rounded first preset.
        const LocalDateTime local = to_local(presets[i].instant);
        DropdownItem item;
        item.id = "composer-later-option-" + std::to_string(i);
        // Preset labels are Italian source texts and are translated only here.
        item.label = q(tr(presets[i].label));
        item.trailing_text = q(fmt::format("{:02}:{:02}", local.hour, local.minute));
        item.dropdown_state = state;
        // The instant and the callback are captured by value because `presets` is gone by the time
        // of the click.
        item.on_click = [preset = choices.preset, instant = presets[i].instant](const qui::ClickEvent&, qui::Window& w) {
            preset(instant, w);
        };
        entries.push_back(item.render(window));
    }
    entries.push_back(qui::into_element(menu_separator()));
    DropdownItem custom;
    custom.id = "composer-later-custom";
    custom.label = q(tr("Scegli data e ora…"));
    custom.icon = "calendar";
    custom.dropdown_state = state;
    custom.on_click = [open = choices.custom](const qui::ClickEvent&, qui::Window& w) { open(w); };
    entries.push_back(custom.render(window));
    return entries;
}

// The chips act as a radio group: the one whose day equals `selected_day` is reported as checked
// and drawn in the accent colour. `day` counts from `today`, so 0 is today itself.
qui::AnyElement schedule_day_chip(unsigned day, date::year_month_day today, unsigned selected_day,
                                  std::function<void(unsigned)> choose) {
    const Theme& theme = current_theme();
    const bool selected = day == selected_day;
    qui::Div chip = qui::div()
                        .id("schedule-day-" + std::to_string(day))
                        .py(5)
                        .px(10)
                        .rounded(8)
                        .cursor_pointer()
                        .text_size(13)
                        .bg(selected ? theme.accent : theme.surface_subtle)
                        .text_color(selected ? qui::white() : theme.text)
                        .role(qui::AccessibleRole::RadioButton)
                        .accessible_checked(selected)
                        .on_click([choose = std::move(choose), day](const qui::ClickEvent&, qui::Window& window) {
                            // Keeps the click from also reaching the elements around the chip.
                            window.stop_propagation();
                            choose(day);
                        })
                        .child(qui::text(q(schedule_day_label(day, today, current_language()))).whitespace_nowrap());
    // The selected chip gets no hover style, which would otherwise replace its accent background
    // under white text.
    if (!selected) std::move(chip).hover([hover = theme.surface_hover](qui::StyleSetter& s) { s.bg(hover); });
    return qui::into_element(std::move(chip));
}

std::vector<qui::AnyElement> schedule_hour_options(unsigned hour, const DropdownStateHandle& state, qui::Window& window,
                                                   std::function<void(unsigned)> choose) {
    // Covers 0 to 23, the full range of hours that send_later_instant accepts.
    std::vector<unsigned> hours(24);
    for (unsigned h = 0; h < 24; ++h) hours[h] = h;
    return number_options("schedule-hour-option", std::move(hours), hour, state, window, choose);
}

std::vector<qui::AnyElement> schedule_minute_options(unsigned minute, const DropdownStateHandle& state,
                                                     qui::Window& window, std::function<void(unsigned)> choose) {
    // Offers quarter hours only; with a current minute of 20 no entry is marked.
    return number_options("schedule-minute-option", {0, 15, 30, 45}, minute, state, window, choose);
}

}  // namespace quillery
