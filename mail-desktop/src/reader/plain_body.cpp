/*
 * Turns a plain-text mail into selectable text with clickable links and muted quotes.
 * build_plain_body normalises the line ends and scans line by line, recording links and quote
 * ranges as byte offsets into the normalised text; the result is cached in the reader until the
 * message, its text or the loading state changes. Each render combines those ranges with the
 * current selection into styled runs. Offsets are UTF-8 bytes in the stored body and UTF-16 units
 * where Qt text is involved, so they are converted at the two crossings, byte_at and
 * link_parts_of.
 */
#include "reader/plain_body.h"

#include "reader/reader_state.h"
#include "shell/shell.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "i18n/translator.h"
#include "mail_html/open_mail_link.h"
#include "qui/div.h"
#include "qui/text.h"
#include "qui/window.h"
#include "text_selection/selectable_text.h"
#include "input/utf8_offsets.h"
#include "theme/theme.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr std::size_t kMinLinkBytes = 9;

bool ends_link(char32_t c) { return unicode::is_white_space(c) || c == '"' || c == '<' || c == '>'; }

bool trailing_punctuation(char c) {
    return c == '.' || c == ',' || c == ':' || c == ';' || c == ')' || c == ']' || c == '!' || c == '\'' || c == '?';
}

std::size_t link_end(std::string_view content, std::size_t start) {
    std::size_t end = start;
    while (end < content.size()) {
        const Utf8Char c = utf8_char_at(content, end);
        if (ends_link(c.value)) break;
        end += c.size;
    }
    while (end > start && trailing_punctuation(content[end - 1])) --end;
    return end;
}

std::vector<PlainLink> line_links(std::string_view content, std::size_t line_start) {
    std::vector<PlainLink> links;
    std::size_t search = 0;
    while (search < content.size()) {
        const std::size_t https = content.find("https://", search), http = content.find("http://", search);
        // npos is the largest value of its type, so the minimum is the nearer match when both are
        // found, the only match when one is, and npos when neither is.
        const std::size_t start = std::min(https, http);
        if (start == std::string_view::npos) break;
        const std::size_t end = link_end(content, start);
        if (end - start >= kMinLinkBytes)
            links.push_back({line_start + start, line_start + end, std::string(content.substr(start, end - start))});
        // Goes on after the link, or after a candidate too short to keep; start + 1 guarantees
        // that the loop moves forward.
        search = std::max(end, start + 1);
    }
    return links;
}

void add_quote_ranges(std::vector<ByteRange>& quotes, const std::vector<PlainLink>& links, std::size_t line_start,
                      std::size_t content_end) {
    std::size_t cursor = line_start;
    for (const PlainLink& link : links) {
        if (cursor < link.start) quotes.push_back({cursor, link.start});
        cursor = link.end;
    }
    if (cursor < content_end) quotes.push_back({cursor, content_end});
}

// Drops a carriage return only when a line feed follows; one that stands alone is kept as text.
std::string normalised_line_ends(std::string_view source) {
    std::string text;
    text.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') continue;
        text += source[i];
    }
    return text;
}

// The key is the text as it came in, before its line ends are normalised, and the loading flag, so
// a body that arrives replaces the loading text. The cheap comparisons come before that of the
// whole text.
std::shared_ptr<const PlainBody> cached_plain_body(ReaderPaneState& reader, const std::string& message_id,
                                                   std::string source, bool loading) {
    const auto& cache = reader.plain_body_cache;
    if (cache && cache->message_id == message_id && cache->source_length == source.size() && cache->loading == loading &&
        *cache->source == source)
        return cache->body;
    // Builds from the source before it is moved into the cache entry. The entry's size is also
    // read before that move, as braces evaluate from left to right.
    auto body = std::make_shared<const PlainBody>(build_plain_body(source));
    reader.plain_body_cache = PlainBodyCacheEntry{message_id, source.size(), loading,
                                                  std::make_shared<const std::string>(std::move(source)), body};
    return body;
}

std::vector<StyledRange> body_highlights(const PlainBody& body, const Theme& theme) {
    std::vector<StyledRange> highlights;
    highlights.reserve(body.quote_ranges.size() + body.links.size());
    for (const ByteRange& quote : body.quote_ranges) {
        qui::TextStyle style;
        style.color = theme.text_muted;
        highlights.push_back({quote.start, quote.end, style});
    }
    for (const PlainLink& link : body.links) {
        qui::TextStyle style;
        style.color = theme.accent;
        style.underline = true;
        highlights.push_back({link.start, link.end, style});
    }
    // Quotes and links were appended as two separate groups; sorting by start merges them into
    // text order. Since quote ranges leave the links out, no two of them compete for the same
    // bytes.
    std::stable_sort(highlights.begin(), highlights.end(),
                     [](const StyledRange& a, const StyledRange& b) { return a.start < b.start; });
    return highlights;
}

// Gives nothing while the text has not been shaped or when the point lies outside the block. The
// index found in the layout counts UTF-16 units and is converted, because the link ranges it is
// compared with are bytes.
std::optional<std::size_t> byte_at(const BlockLayout& layout, const std::string& text, QPointF point) {
    if (!layout.shaped || !layout.bounds.contains(point)) return std::nullopt;
    return utf8_offset_of_utf16(text, layout.shaped->index_for_position(point - layout.bounds.topLeft()));
}

// A click opens the link that holds both where the press and the release were.
void open_links_on_click(qui::Text& element, std::shared_ptr<const PlainBody> body, BlockLayoutHandle layout) {
    element.style().cursor = qui::Cursor::Pointer;
    // The handler shares ownership of the body and the layout, so both are still there when the
    // click comes after this render has returned.
    element.interactivity().click.push_back([body, layout](const qui::ClickEvent& event, qui::Window& window) {
        const auto press = byte_at(*layout, *body->text, event.down.position);
        const auto release = byte_at(*layout, *body->text, event.up.position);
        if (!press || !release) return;
        for (const PlainLink& link : body->links)
            if (link.start <= *press && *press < link.end && link.start <= *release && *release < link.end)
                return open_mail_link(link.url, window);
    });
}

// Accessible parts count in UTF-16 units: after "è " a link starts at byte 3 but at unit 2. The
// links are passed to the counter in ascending order.
qui::InlineParts link_parts_of(const std::vector<PlainLink>& links, std::string_view text) {
    auto parts = std::make_shared<std::vector<qui::InlinePart>>();
    parts->reserve(links.size());
    Utf16Counter utf16(text);
    for (const PlainLink& link : links) {
        qui::InlinePart part;
        part.name = QString::fromStdString(link.url);
        part.begin = utf16.length_to(link.start);
        part.end = utf16.length_to(link.end);
        part.press = [url = link.url](qui::Window& window) { open_mail_link(url, window); };
        part.target = part.name;
        parts->push_back(std::move(part));
    }
    return parts;
}

}  // namespace

PlainBody build_plain_body(std::string_view source) {
    PlainBody body;
    // Every offset recorded below refers to this string, not to the source, which may be longer by
    // its carriage returns. The body takes ownership of the same string at the end, so the offsets
    // stay valid.
    auto text = std::make_shared<const std::string>(normalised_line_ends(source));
    const std::string_view all = *text;
    std::size_t line_start = 0;
    while (line_start < all.size()) {
        const std::size_t newline = all.find('\n', line_start);
        // The line feed belongs to its line, so the next line starts right after it and each round
        // advances by at least one byte. A last line without one ends with the text.
        const std::size_t line_end = newline == std::string_view::npos ? all.size() : newline + 1;
        std::string_view content = all.substr(line_start, line_end - line_start);
        while (content.ends_with('\n')) content.remove_suffix(1);
        std::vector<PlainLink> links = line_links(content, line_start);
        // Only a ">" in the very first column makes a quote; a line that starts with a space
        // before it does not.
        if (content.starts_with('>')) add_quote_ranges(body.quote_ranges, links, line_start, line_start + content.size());
        body.links.insert(body.links.end(), std::make_move_iterator(links.begin()), std::make_move_iterator(links.end()));
        line_start = line_end;
    }
    body.link_parts = link_parts_of(body.links, all);
    body.text = std::move(text);
    return body;
}

namespace {

qui::AnyElement render_body_text(const Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                 qui::Window& window, bool loading) {
    const Theme& theme = current_theme();
    std::string source = loading ? tr("Caricamento del messaggio…") : message_body_text(message);
    const std::shared_ptr<const PlainBody> body = cached_plain_body(reader, message.id, std::move(source), loading);
    // Keeps the text between 14 × 0.5 = 7 and 14 × 3 = 42 in size, whatever the preference holds;
    // a zoom of 5 is treated as 3.
    const float zoom = std::clamp(shell.user_preferences().message_zoom, 0.5f, 3.0f);
    const double size = 14.0 * static_cast<double>(zoom);

    // The selection lives in window state under the message id, so it lasts from one render to the
    // next and each message has its own.
    qui::Entity<SelectionState> selection(window.element_state<SelectionState>(
        "plain-selection-" + message.id, [] { return std::make_shared<SelectionState>(); }));
    SelectionPass pass = begin_selection_pass(*selection, theme.accent.alpha_mul(theme.dark ? 0.4f : 0.24f));
    auto [start, ranges] = selection_runs(pass, *body->text, body_highlights(*body, theme));
    // One layout object is shared by the click handler, the selection block and the text element,
    // so clicks and selection are measured against the same text geometry.
    auto layout = std::make_shared<BlockLayout>();
    qui::Text text = qui::styled_text(QString::fromUtf8(body->text->data(), static_cast<qsizetype>(body->text->size())),
                                      text_runs(*body->text, ranges));
    text.set_element_id("plain-" + message.id);
    text.interactivity().role = qui::AccessibleRole::StaticText;
    if (!body->links.empty()) {
        text.interactivity().inline_parts = body->link_parts;
        open_links_on_click(text, body, layout);
    }
    register_selection_block(pass, start, body->text, true, layout);

    qui::Div block = qui::div()
                         .id("plain-body-" + message.id)
                         .pt(20)
                         .pr(24)
                         .pb(32)
                         .pl(24)
                         .text_size(size)
                         .line_height(qui::LineHeight::factor(1.6))
                         .text_color(loading ? theme.text_muted : theme.text)
                         .child(selection_block_text(std::move(text), std::move(layout)));
    return qui::into_element(selectable_text(window, qui::into_element(std::move(block)), pass, selection));
}

}  // namespace

qui::AnyElement render_plain_body(Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                  qui::Window& window) {
    // Until the body has been fetched, the loading text stands in for whatever text the message
    // already has.
    return render_body_text(shell, reader, message, window, !message.bodyFetched);
}

// Forces the loading text even for a fetched message, as needed while its HTML document is still
// being made.
qui::AnyElement render_body_loading(Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                    qui::Window& window) {
    return render_body_text(shell, reader, message, window, true);
}

}  // namespace quillery
