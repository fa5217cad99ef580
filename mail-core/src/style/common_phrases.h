// The turns of phrase the user repeats from one sent message to the next.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/style_profile.h"
#include "style/message_facts.h"

namespace quillery {

// At most 12 phrases of 3 to 6 words (longer after merging), lower case,
// each with the number of messages using it.
std::vector<PhraseCount> common_phrases(const std::vector<MessageStyleFacts>& facts);

// `a` and `b` joined over their longest overlap of at least two words (a's
// end on b's start preferred to the reverse); none when they do not overlap
// or one has fewer than 3 words.
std::optional<std::string> merge_overlapping_phrases(std::string_view a, std::string_view b);

}  // namespace quillery
