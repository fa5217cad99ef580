// Random (version 4) UUIDs for the ids of new records.
#pragma once

#include <string>

namespace quillery {

// 36-character hyphenated form with lower-case hexadecimal digits, drawn from
// the operating system's random source.
std::string new_uuid();

// The same form in upper case, for the records whose ids are upper case.
std::string new_uuid_upper();

}  // namespace quillery
