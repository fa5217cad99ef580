/*
 * Finds the anchors of an HTML text and writes their addresses after them as visible text. The
 * Gumbo parse serves to find anchors and their byte offsets; address_after decides for each anchor
 * and returns an Insertion, and the output is spliced from the original bytes rather than from the
 * parsed tree. Markup around the insertions therefore stays byte for byte.
 */
#include "composer/outgoing_body_links.h"

#include "core/unicode.h"
#include "rich/rich_plain_export.h"
#include "text/html_text.h"
#include "text/plain_text.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillery {

namespace {

struct GumboDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

struct Insertion {
    std::size_t at;
    std::string text;
};

// The address to write after an anchor written with both its tags, if any.
std::optional<Insertion> address_after(std::string_view html, const GumboElement& anchor) {
    const GumboAttribute* href = gumbo_get_attribute(&anchor.attributes, "href");
    // An anchor the parser closed by itself has no end tag in the source to write after.
    if (!href || anchor.original_end_tag.length == 0) return std::nullopt;
    const std::string_view link = unicode::trim(href->value);
    // Only the addresses a reader can follow; never a script's or a fragment's.
    if (without_link_scheme(link).size() == link.size()) return std::nullopt;
    // With a 23-byte start tag at offset 0 and the text Sito, the inner part runs from 23 to 27,
    // and the 4-byte end tag puts the insertion at 31.
    const std::size_t inner_start = anchor.start_pos.offset + anchor.original_tag.length;
    const std::size_t inner_end = anchor.end_pos.offset;
    const std::size_t after = inner_end + anchor.original_end_tag.length;
    // Checked before substr, since a negative length would wrap to a huge one.
    if (inner_end < inner_start || after > html.size()) return std::nullopt;
    if (link_text_shows(html_to_text(html.substr(inner_start, inner_end - inner_start)), link)) return std::nullopt;
    // Gumbo has already decoded the entities of the attribute value, so it is escaped again for
    // use as text.
    return Insertion{after, " &lt;" + escape_html(link) + "&gt;"};
}

}  // namespace

std::string html_with_link_addresses(std::string_view html) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    const std::unique_ptr<GumboOutput, GumboDeleter> output(
        gumbo_parse_with_options(&options, html.data(), html.size()));
    std::vector<Insertion> insertions;
    std::vector<const GumboNode*> stack{output->root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT) continue;
        const GumboElement& element = node->v.element;
        if (element.tag == GUMBO_TAG_A)
            if (auto insertion = address_after(html, element)) insertions.push_back(std::move(*insertion));
        for (unsigned i = 0; i < element.children.length; ++i)
            stack.push_back(static_cast<const GumboNode*>(element.children.data[i]));
    }
    // The stack visits the last child first, so insertions are found out of source order; the
    // splice below needs ascending offsets.
    std::ranges::sort(insertions, {}, &Insertion::at);
    std::string out;
    std::size_t at = 0;
    for (const Insertion& insertion : insertions) {
        out.append(html.substr(at, insertion.at - at)).append(insertion.text);
        at = insertion.at;
    }
    out.append(html.substr(at));
    return out;
}

}  // namespace quillery
