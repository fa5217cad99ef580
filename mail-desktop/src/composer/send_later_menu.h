// The send-later controls: the title-bar trigger, the menu of presets with
// the custom entry, and the custom picker's day chips and hour and minute
// lists. The composer passes what a choice does.
#pragma once

#include "models/store_time.h"
#include "qui/element.h"
#include "ui/dropdown.h"

#include <date/date.h>

#include <QString>
#include <functional>
#include <vector>

namespace quillery {

qui::AnyElement send_later_trigger(QString label, QString tooltip);

struct SendLaterChoices {
    std::function<void(UtcTime, qui::Window&)> preset;
    std::function<void(qui::Window&)> custom;
};

// The caption, one entry per preset of this moment, a separator and
// "Scegli data e ora…".
std::vector<qui::AnyElement> send_later_menu(UtcTime now, const DropdownStateHandle& state, qui::Window& window,
                                             const SendLaterChoices& choices);

qui::AnyElement schedule_day_chip(unsigned day, date::year_month_day today, unsigned selected_day,
                                  std::function<void(unsigned)> choose);

std::vector<qui::AnyElement> schedule_hour_options(unsigned hour, const DropdownStateHandle& state, qui::Window& window,
                                                   std::function<void(unsigned)> choose);
std::vector<qui::AnyElement> schedule_minute_options(unsigned minute, const DropdownStateHandle& state,
                                                     qui::Window& window, std::function<void(unsigned)> choose);

}  // namespace quillery
