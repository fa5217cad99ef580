// The entry point from a mail's HTML to its render document, with the
// safety limits that refuse a mail too large to handle (the fallback
// document) and the layout budget that flattens one too deep to lay out.
#pragma once

#include "mail_html/build_context.h"
#include "mail_html/mail_document.h"

#include <string_view>
#include <vector>

namespace quillery {

inline constexpr std::size_t kMaxMailHtmlBytes = 2'097'152;
inline constexpr std::size_t kMaxMailHtmlNodes = 20'000;
inline constexpr std::uint64_t kMaxLayoutWeight = 1'000'000;
inline constexpr std::uint32_t kMaxLayoutDepth = 20;
// The fallback document's source text. Callers hand its translation in,
// read on the UI thread, whose catalogue a parse on another thread may not touch.
inline constexpr std::string_view kSafeLimitsText = "Questo messaggio supera i limiti di visualizzazione sicura.";

// Never fails: input beyond a limit gives the fallback document, which
// reads `limits_text`.
SharedMailDocument parse_mail_html(std::string_view html, const InlineImages& inline_images,
                                   std::string_view limits_text = kSafeLimitsText);
// The same document, not yet shared, for a caller that adds to it first.
std::shared_ptr<MailDocument> build_mail_document(std::string_view html, const InlineImages& inline_images,
                                                  std::string_view limits_text = kSafeLimitsText);
SharedMailDocument safe_limits_document(std::string_view limits_text = kSafeLimitsText);

// The stable id of a source text.
std::uint64_t document_id(std::string_view source);

bool exceeds_layout_budget(const std::vector<Block>& blocks);
// Appends an equivalent list of only paragraphs and rules to `out`.
void flatten_blocks(std::vector<Block>&& blocks, std::vector<Block>& out);

}  // namespace quillery
