// Putting the assistant's last draft into the composer: a rewritten passage
// where the passage now stands, a written email over what the user wrote
// (above a quotation or signature), and the inserted text left selected so a
// follow-up works on it.
#pragma once

#include "assistant/assistant_state.h"
#include "input/text_input.h"

#include <cstddef>
#include <string_view>

namespace quillery {

class Composer;

// The stored range while the body still holds the passage there, else the
// passage's one occurrence in the body, else an empty range at the caret.
ByteRange passage_target(std::string_view body, const SelectedPassage& passage, std::size_t caret);

// What a written email replaces: the whole body, or in an answer the part
// above its quoted block or signature, without the blank lines before it.
ByteRange written_part(std::string_view body, bool answer);

void insert_assistant_draft(Composer& composer);

}  // namespace quillery
