// Feeds arbitrary text to the strict record reader, the first byte choosing
// which record the rest is read as.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "models/account.h"
#include "models/address.h"
#include "models/agent.h"
#include "models/filter.h"
#include "models/folder.h"
#include "models/json_form.h"
#include "models/task.h"

namespace {

using namespace quillery;

// Text that reads as a T is written out and read again, which also runs the writer on values that
// came from arbitrary input.
template <class T>
void read_as(std::string_view text) {
    auto record = from_json_text<T>(text);
    if (record) (void)from_json_text<T>(to_json_text(*record));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is no record to choose, and size - 1 would wrap around.
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The remainder picks the reader: a first byte of 16 gives 7, the list of saved filters, and 8
    // falls to the default. Renumbering the cases changes what stored inputs exercise.
    switch (data[0] % 9) {
        case 0: read_as<Account>(text); break;
        case 1: read_as<MailAddress>(text); break;
        case 2: read_as<AgentDraft>(text); break;
        case 3: read_as<AgentAuditEntry>(text); break;
        case 4: read_as<AgentAccessPolicy>(text); break;
        case 5: read_as<MessageFilter>(text); break;
        case 6: read_as<Folder>(text); break;
        case 7: (void)list_from_json_text<SavedFilter>(text); break;
        default: read_as<TaskItem>(text); break;
    }
    return 0;
}
