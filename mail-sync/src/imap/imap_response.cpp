/*
 * Splits a raw IMAP response into a tree of tokens, and provides the quoting and quick checks that
 * command code needs. The response text keeps the {n} markers of literals while their payloads lie
 * in a separate list, so the Tokenizer walks the text and takes one payload for each marker, in
 * order. Lists are read by recursion between next() and list(). numbered() reads only the start of
 * a response, which lets callers pick out the ones worth tokenizing.
 */
#include "imap/imap_response.h"

#include <charconv>

namespace quillery::imap {
namespace {

// Serves for one run: the position and literal index only move forward. It refers to the response
// without copying it, so the response must outlive it; the tokens own their text.
class Tokenizer {
public:
    explicit Tokenizer(const ImapResponse& response) : response_(response), text_(response.text) {}

    Result<std::vector<ImapToken>> run() {
        std::vector<ImapToken> tokens;
        for (;;) {
            skip_blanks();
            if (at_end()) return tokens;
            if (peek() == ')') return fail("unbalanced parenthesis in IMAP response");
            auto token = next();
            if (!token) return std::unexpected(token.error());
            tokens.push_back(std::move(*token));
        }
    }

private:
    // A line break counts as the end only after skip_blanks has run, since that steps over breaks
    // with more text behind them.
    bool at_end() const { return pos_ >= text_.size() || text_[pos_] == '\r' || text_[pos_] == '\n'; }
    char peek() const { return text_[pos_]; }
    void skip_blanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        // Line ends that follow a literal's payload are not the response's end.
        while (pos_ + 1 < text_.size() && text_[pos_] == '\r' && text_[pos_ + 1] == '\n' && pos_ + 2 < text_.size()) {
            pos_ += 2;
            while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        }
    }

    // Expects a character at pos_, because peek() does not check bounds; both callers skip blanks
    // and test at_end() first. The depth limit bounds the recursion through list(), and Leave
    // lowers the count again on each return path.
    Result<ImapToken> next() {
        if (++depth_ > 64) return fail("IMAP response nested too deeply");
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        char c = peek();
        if (c == '(') return list();
        if (c == '"') return quoted();
        if (c == '{') return literal();
        return atom();
    }

    // Consumes its own closing parenthesis, which is why run() can treat one at the top level as
    // unbalanced.
    Result<ImapToken> list() {
        ++pos_;
        ImapToken token;
        token.kind = ImapToken::Kind::list;
        for (;;) {
            skip_blanks();
            if (at_end()) return fail("unterminated list in IMAP response");
            if (peek() == ')') {
                ++pos_;
                return token;
            }
            auto item = next();
            if (!item) return item;
            token.items.push_back(std::move(*item));
        }
    }

    Result<ImapToken> quoted() {
        ++pos_;
        ImapToken token;
        token.kind = ImapToken::Kind::string;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') return token;
            // A backslash makes the next character plain text: "a\"b" gives a"b. The line break
            // test comes afterwards, so even an escaped break ends the string with an error.
            if (c == '\\' && pos_ < text_.size()) c = text_[pos_++];
            if (c == '\r' || c == '\n') break;
            token.text.push_back(c);
        }
        return fail("unterminated quoted string in IMAP response");
    }

    Result<ImapToken> literal() {
        std::size_t close = text_.find('}', pos_);
        if (close == std::string::npos || close + 2 >= text_.size() + 1 || text_.compare(close + 1, 2, "\r\n") != 0)
            return fail("malformed literal in IMAP response");
        // The number in the braces is not read: the payload's position in the list decides, so
        // markers must be visited in text order.
        if (literal_index_ >= response_.literals.size()) return fail("missing literal in IMAP response");
        // Moves past the brace and its CRLF, to the text that follows the payload.
        pos_ = close + 3;
        ImapToken token;
        token.kind = ImapToken::Kind::string;
        token.text = response_.literals[literal_index_++];
        return token;
    }

    Result<ImapToken> atom() {
        ImapToken token;
        int brackets = 0;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            // Blanks and parentheses inside brackets belong to the atom, so BODY[HEADER.FIELDS
            // (FROM TO)] stays one name. A line break ends the atom even there.
            if (c == '[') ++brackets;
            if (c == ']' && brackets > 0) --brackets;
            if (brackets == 0 && (c == ' ' || c == '(' || c == ')' || c == '\r' || c == '\n')) break;
            if (brackets > 0 && (c == '\r' || c == '\n')) break;
            token.text.push_back(c);
            ++pos_;
        }
        if (token.text.empty()) return fail("unexpected character in IMAP response");
        if (iequals(token.text, "NIL")) token.kind = ImapToken::Kind::nil;
        return token;
    }

    const ImapResponse& response_;
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t literal_index_ = 0;
    int depth_ = 0;
};

}  // namespace

std::string_view ImapResponse::trimmed() const {
    std::string_view view = text;
    while (!view.empty() && (view.back() == '\n' || view.back() == '\r')) view.remove_suffix(1);
    return view;
}

bool ImapToken::is_atom(std::string_view name) const { return kind == Kind::atom && iequals(text, name); }

bool ImapToken::is_number() const { return number().has_value(); }

// The whole atom must be digits that fit 64 bits: "12a", an overflowing number and a quoted "12"
// all give none.
std::optional<std::uint64_t> ImapToken::number() const {
    if (kind != Kind::atom || text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Result<std::vector<ImapToken>> tokenize(const ImapResponse& response) { return Tokenizer(response).run(); }

// Returns the text with its surrounding quotes: a"b becomes "a\"b". Line breaks are refused
// because they would end the command line early.
Result<std::string> quote(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\r' || c == '\n') return fail("IMAP argument contains a line break");
        if (c == '\\' || c == '"') quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

// "* 23 EXISTS" gives 23 and "EXISTS"; "* 5 FETCH (...)" gives 5 and "FETCH". A response such as
// "* OK" has no number and gives none, as does a number with nothing after it.
std::optional<NumberedResponse> numbered(const ImapResponse& response) {
    std::string_view text = response.trimmed();
    if (!text.starts_with("* ")) return std::nullopt;
    text.remove_prefix(2);
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || end == text.data() + text.size() || *end != ' ')
        return std::nullopt;
    std::string_view rest = text.substr(static_cast<std::size_t>(end - text.data()) + 1);
    std::size_t space = rest.find(' ');
    NumberedResponse result{value, std::string(rest.substr(0, space))};
    return result;
}

}  // namespace quillery::imap
