// The time of day typed for a task's due date ("18:00", "18.00", "1800",
// "18"), and the warning shown while the typed text is not a time.
#pragma once

#include "qui/div.h"

#include <optional>
#include <string_view>

namespace quillery {

struct TimeOfDay {
    unsigned hours = 0;
    unsigned minutes = 0;
    bool operator==(const TimeOfDay&) const = default;
};

// None when the text is no time of day: hours 0..23 and minutes 0..59
// separated by the first ":" or ".", or four bytes HHMM, or the hours alone.
std::optional<TimeOfDay> parse_due_time(std::string_view text);

// "Orario non valido: usa il formato 18:00." in 12 px danger text.
qui::AnyElement invalid_time_notice();

}  // namespace quillery
