// The Italian source texts of the program's catalogues, read once.
#pragma once

#include <set>
#include <string>

namespace quillery::testing {

const std::set<std::string>& italian_source_texts();

}  // namespace quillery::testing
