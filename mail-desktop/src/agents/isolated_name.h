// A name an outside program chose for itself, ready to sit inside a
// sentence: bidirectional isolates keep right-to-left or neutral text from
// reordering the words around it.
#pragma once

#include <string>
#include <string_view>

namespace quillery {

// The name between U+2068 and U+2069. Explicit embedding, override and
// isolate marks inside it are dropped, since an unmatched one would end
// the isolation early or carry it past the closing mark.
std::string isolated_name(std::string_view name);

}  // namespace quillery
