/*
 * Finds the string literals that reach the translator by reading C++ sources as tokens, without
 * compiling them. The Lexer turns each file into tokens, and small readers collect its functions,
 * constants, returned literals, structs and tables into a Unit. Scanner starts from the first
 * argument of tr and tr_args, learns which functions pass a parameter on to such a position, and
 * repeats until nothing new turns up. It then resolves each translated argument to the literals
 * behind it. The simpler searches at the end use the token stream alone. It matches patterns, so
 * code in an unfamiliar form yields no text.
 */
#include "source_texts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace quillery::testing {

namespace {

// Other covers numbers and character literals. Their values are dropped, but the token stays so
// that neighbours don't appear adjacent.
enum class Kind { Ident, String, Punct, Other };

// The line is the counter's value when the token is pushed. Literals merged into one token keep
// the line of the first, and a raw string over several lines carries its last.
struct Token {
    Kind kind;
    std::string text;  // a string literal's decoded value
    std::size_t line;
};

using Tokens = std::vector<Token>;
using Range = std::pair<std::size_t, std::size_t>;  // [first, last)

// ASCII by hand, independent of the locale. Other bytes outside literals and comments end up as
// one-byte Punct tokens.
bool ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9'); }

// Encodes one code point. For U+00E8 the second branch applies: 0xC0 | 3 gives 0xC3 and 0x80 |
// 0x28 gives 0xA8, the two bytes of "è".
void append_utf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// One forward pass over a view of the source, which must outlive the Lexer. Each reading method
// starts with pos_ on its first character and leaves it just past what it consumed.
class Lexer {
public:
    explicit Lexer(std::string_view source) : s_(source) {}

    // May be called once per Lexer, since it moves the tokens out at the end. Blanks keep
    // line_start as it is, so an indented "#" still begins a directive, while a "#" after other
    // code doesn't.
    Tokens run() {
        bool line_start = true;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
                line_start = true;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#' && line_start) {
                skip_directive();
            } else {
                line_start = false;
                token(c);
            }
        }
        return std::move(tokens_);
    }

private:
    void token(char c) {
        // Comments must be tested before punctuation, or their slashes would become tokens and
        // their words would be read as code.
        if (s_.substr(pos_, 2) == "//") return skip_until("\n", false);
        if (s_.substr(pos_, 2) == "/*") return skip_until("*/", true);
        if (c == '"') return string_literal();
        if (c == '\'') return char_literal();
        if (c >= '0' && c <= '9') return number();
        if (ident_start(c)) return identifier();
        // "->" has to be one token, or its ">" would count as a closing template bracket. ">>"
        // stays two tokens, so nested templates close one level at a time.
        const std::string_view two = s_.substr(pos_, 2);
        const bool pair = two == "::" || two == "->";
        push(Kind::Punct, std::string(s_.substr(pos_, pair ? 2 : 1)));
        pos_ += pair ? 2 : 1;
    }

    void push(Kind kind, std::string text) {
        // Comments, newlines and directives push no token, so literals split over several lines
        // arrive here next to each other: "Nessun " followed by "messaggio" becomes "Nessun
        // messaggio".
        if (kind == Kind::String && !tokens_.empty() && tokens_.back().kind == Kind::String) {
            tokens_.back().text += text;  // adjacent literals are one text
            return;
        }
        tokens_.push_back({kind, std::move(text), line_});
    }

    void skip_until(std::string_view end, bool past) {
        const std::size_t found = s_.find(end, pos_ + 2);
        const std::size_t stop = found == std::string_view::npos ? s_.size() : found + (past ? end.size() : 0);
        // Counts the newlines jumped over. A line comment stops on its newline rather than past
        // it, so run() counts that one and marks the line start.
        line_ += static_cast<std::size_t>(std::count(s_.begin() + static_cast<long>(pos_), s_.begin() + static_cast<long>(stop), '\n'));
        pos_ = stop;
    }

    // Drops the whole directive, so include paths and macro bodies give no tokens. A backslash
    // before the newline carries it on to the next line, and the final newline is left for run().
    void skip_directive() {
        while (pos_ < s_.size() && s_[pos_] != '\n') {
            if (s_[pos_] == '\\' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n') {
                ++line_;
                ++pos_;
            }
            ++pos_;
        }
    }

    void identifier() {
        std::size_t end = pos_;
        while (end < s_.size() && ident_char(s_[end])) ++end;
        const std::string_view word = s_.substr(pos_, end - pos_);
        pos_ = end;
        // A word touching a quote may be a literal's prefix: R, u8R and the like open a raw
        // string, while u8, u, U and L open an ordinary one. pos_ is then already on the quote, as
        // both methods expect.
        if (pos_ < s_.size() && s_[pos_] == '"') {
            if (!word.empty() && word.back() == 'R') return raw_string();
            if (word == "u8" || word == "u" || word == "U" || word == "L") return string_literal();
        }
        push(Kind::Ident, std::string(word));
    }

    // Takes suffixes, hex digits, dots and digit separators along, so the quote in 1'000 doesn't
    // open a character literal. The token's text is a fixed "0" whatever the number.
    void number() {
        while (pos_ < s_.size() && (ident_char(s_[pos_]) || s_[pos_] == '.' || s_[pos_] == '\'')) ++pos_;
        push(Kind::Other, "0");
    }

    // Steps over an escaped character as a pair, so '\'' ends at the right quote. Reading it as a
    // unit keeps '"' from opening a string and '(' from upsetting the bracket counts.
    void char_literal() {
        ++pos_;
        while (pos_ < s_.size() && s_[pos_] != '\'') pos_ += s_[pos_] == '\\' ? 2 : 1;
        ++pos_;
        push(Kind::Other, "'");
    }

    void raw_string() {
        const std::size_t open = s_.find('(', pos_);
        // Builds the end mark from the delimiter between quote and parenthesis: R"x(testo)x" ends
        // at )x". The text in between is taken as it is, without decoding escapes.
        const std::string close = ")" + std::string(s_.substr(pos_ + 1, open - pos_ - 1)) + "\"";
        const std::size_t end = s_.find(close, open);
        const std::string text(s_.substr(open + 1, end - open - 1));
        line_ += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        pos_ = end + close.size();
        push(Kind::String, text);
    }

    void string_literal() {
        std::string text;
        ++pos_;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            if (s_[pos_] != '\\') {
                text += s_[pos_++];
                continue;
            }
            text += escape();
        }
        ++pos_;
        push(Kind::String, std::move(text));
    }

    // Called with pos_ on the backslash and moves past the letter after it, before any digits are
    // read. The default case returns the character itself, which covers escaped quotes and
    // backslashes.
    std::string escape() {
        const char c = s_[pos_ + 1];
        pos_ += 2;
        switch (c) {
            case 'n': return "\n";
            case 't': return "\t";
            case 'r': return "\r";
            case '0': return std::string(1, '\0');
            case 'x': return std::string(1, static_cast<char>(hex_digits(2)));
            case 'u': return utf8(hex_digits(4));
            case 'U': return utf8(hex_digits(8));
            default: return std::string(1, c);
        }
    }

    // Reads up to `most` digits and moves past them. At least one must follow, since std::stoul
    // throws on an empty string.
    unsigned long hex_digits(std::size_t most) {
        std::size_t n = 0;
        while (n < most && pos_ + n < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_ + n]))) ++n;
        const unsigned long value = std::stoul(std::string(s_.substr(pos_, n)), nullptr, 16);
        pos_ += n;
        return value;
    }

    static std::string utf8(unsigned long code) {
        std::string out;
        append_utf8(out, code);
        return out;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    Tokens tokens_;
};

// Gives false past the end, so callers can look ahead without checking the index. A string literal
// never matches, which keeps a literal "(" from being taken for a bracket.
bool is(const Tokens& t, std::size_t i, std::string_view text) {
    return i < t.size() && t[i].kind != Kind::String && t[i].text == text;
}

// The index of the bracket that closes the one at `open`, or the end.
std::size_t closing(const Tokens& t, std::size_t open) {
    // Only openers listed here may stand at `open`, because at() throws on anything else.
    static const std::map<std::string, std::string> kPairs{{"(", ")"}, {"[", "]"}, {"{", "}"}, {"<", ">"}};
    const std::string& opener = t[open].text;
    const std::string& closer = kPairs.at(opener);
    int depth = 0;
    // Counts one kind of bracket and ignores the others. In f(a(b), c), starting from token 1, the
    // depth goes 1, 2, 1, 0 and the result is token 8.
    for (std::size_t i = open; i < t.size(); ++i) {
        if (t[i].kind != Kind::Punct) continue;
        if (t[i].text == opener) ++depth;
        if (t[i].text == closer && --depth == 0) return i;
    }
    return t.size();
}

// The top-level comma-separated parts of [first, last); `angles` counts
// template brackets as nesting (declarations, never expressions).
std::vector<Range> split(const Tokens& t, Range range, bool angles) {
    std::vector<Range> parts;
    // An empty range has no parts, so f() counts as a call without arguments instead of one with
    // an empty argument.
    if (range.first >= range.second) return parts;
    int depth = 0;
    std::size_t start = range.first;
    for (std::size_t i = range.first; i < range.second; ++i) {
        if (t[i].kind != Kind::Punct) continue;
        const std::string& p = t[i].text;
        // A comma inside any bracket belongs to a deeper level: "a, g(b, c)" splits into two
        // parts, not three. Angles are left out for expressions because the "<" of a comparison
        // has no partner, and the depth would stay above zero.
        if (p == "(" || p == "[" || p == "{" || (angles && p == "<")) ++depth;
        if (p == ")" || p == "]" || p == "}" || (angles && p == ">")) --depth;
        if (p == "," && depth == 0) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    }
    parts.emplace_back(start, range.second);
    return parts;
}

// Words that can stand before "(" without naming a function. Without this list, `if (ready) {`
// would be taken for the definition of a function called if.
const std::set<std::string>& keywords() {
    static const std::set<std::string> kWords{"if",       "for",      "while",         "switch",   "catch",
                                              "return",   "sizeof",   "decltype",      "alignof",  "static_assert",
                                              "requires", "noexcept", "alignas",       "co_await", "co_return",
                                              "operator", "explicit", "static_cast",   "defined"};
    return kWords;
}

// The body runs from its opening brace up to, but not including, the closing one. Its numbers
// index the tokens of the same unit.
struct Definition {
    std::string name;
    std::vector<std::string> params;  // by position; the last identifier of each
    Range body;
};

// Keeps one entry per parameter so that an index here is also an argument position. For `const
// std::string& text = "x"` the last identifier before "=" is "text"; the default value is not
// looked at.
std::vector<std::string> parameter_names(const Tokens& t, Range range) {
    std::vector<std::string> names;
    for (const Range& part : split(t, range, true)) {
        std::string name;
        for (std::size_t i = part.first; i < part.second && !is(t, i, "="); ++i) {
            if (t[i].kind == Kind::Ident) name = t[i].text;
        }
        names.push_back(name);
    }
    return names;
}

// From the token after a parameter list: the body's opening brace, if any.
std::optional<std::size_t> body_after(const Tokens& t, std::size_t i) {
    // After the qualifiers and a trailing return type, only an opening brace makes a definition. A
    // ";" means a declaration, and a constructor's ":" also gives nullopt.
    static const std::set<std::string> kQualifiers{"const", "noexcept", "override", "final", "mutable", "constexpr"};
    while (i < t.size() && (kQualifiers.contains(t[i].text) || is(t, i, "&") || is(t, i, "&&"))) ++i;
    if (is(t, i, "->")) {
        while (i < t.size() && !is(t, i, "{") && !is(t, i, ";") && !is(t, i, "(")) ++i;
    }
    if (is(t, i, "{")) return i;
    return std::nullopt;
}

// Tells x.tr(...) from tr(...), so methods that share a helper's name aren't mistaken for it. A
// namespace qualifier is no member access.
bool member_access(const Tokens& t, std::size_t i) { return i > 0 && (is(t, i - 1, ".") || is(t, i - 1, "->")); }

// Functions and named lambdas with a body.
std::vector<Definition> definitions(const Tokens& t) {
    std::vector<Definition> found;
    // Moves on token by token instead of jumping past a body, so lambdas named inside a function
    // are found as well.
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].kind != Kind::Ident || keywords().contains(t[i].text) || member_access(t, i)) continue;
        std::size_t open = i + 1;
        // For `row = [&](std::string text) {` the parameter list follows the capture list, so the
        // search steps over the square brackets.
        if (is(t, i + 1, "=") && is(t, i + 2, "[")) open = closing(t, i + 2) + 1;
        if (!is(t, open, "(")) continue;
        const std::size_t close = closing(t, open);
        if (const auto body = body_after(t, close + 1))
            found.push_back({t[i].text, parameter_names(t, {open + 1, close}), {*body, closing(t, *body)}});
    }
    return found;
}

struct Call {
    std::string name;
    std::vector<Range> args;
};

// The token after explicit template arguments (`picker_row<int>(`), or `i` itself.
std::size_t past_template_arguments(const Tokens& t, std::size_t i) {
    if (!is(t, i, "<")) return i;
    int depth = 0;
    for (std::size_t k = i; k < t.size(); ++k) {
        if (is(t, k, "<")) ++depth;
        if (is(t, k, ">") && --depth == 0) return k + 1;
        // Any of these tokens means the "<" was a comparison. In `if (a < b) {` the scan stops at
        // ")" and returns i, where no "(" stands, so the caller sees no call.
        if (is(t, k, ";") || is(t, k, "{") || is(t, k, "(") || is(t, k, ")")) break;
    }
    return i;
}

// Recognises a name, optional template arguments and "(". A function's own declaration has the
// same shape and is returned too; its parts are then declarations rather than expressions.
std::optional<Call> call_at(const Tokens& t, std::size_t i) {
    if (t[i].kind != Kind::Ident || member_access(t, i) || keywords().contains(t[i].text)) return std::nullopt;
    const std::size_t open = past_template_arguments(t, i + 1);
    if (!is(t, open, "(")) return std::nullopt;
    return Call{t[i].text, split(t, {open + 1, closing(t, open)}, false)};
}

using Helpers = std::map<std::string, std::set<std::size_t>>;  // name -> translated argument positions

// A constant array of aggregates: `std::array<Row, 3> kRows{{{"a", 1}, ...}}`.
struct Table {
    std::string element;              // the element type's name ("pair" for std::pair)
    std::vector<std::vector<Range>> rows;  // each row's initialiser parts
};

// What is known about one file. Definitions and tables hold indexes into tokens, not pointers, so
// a Unit can be moved, but its tokens must not change once they are read.
struct Unit {
    const SourceFile* file;
    Tokens tokens;
    std::vector<Definition> definitions;
    // Helpers known in this file alone; those seen everywhere are kept in Scanner's global_.
    Helpers local;
    std::map<std::string, std::vector<std::string>> constants;  // kName -> its literals
    std::map<std::string, std::vector<std::string>> returns;    // function -> the literals it returns
    std::map<std::string, std::vector<std::string>> members;    // struct -> its data members in order
    std::vector<Table> tables;
};

// `kName = "..."`, `kName[] = {"...", ...}` and `kName{...}` whose initialiser holds only literals.
void read_constants(Unit& unit) {
    const Tokens& t = unit.tokens;
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
        const std::string& name = t[i].text;
        // Goes by the naming habit of a "k" followed by a capital letter, since a token stream has
        // no types to tell a constant by.
        if (t[i].kind != Kind::Ident || name.size() < 2 || name[0] != 'k' || !std::isupper(static_cast<unsigned char>(name[1])))
            continue;
        std::size_t j = i + 1;
        if (is(t, j, "[")) j = closing(t, j) + 1;
        if (is(t, j, "=")) ++j;
        std::vector<std::string> literals;
        if (j < t.size() && t[j].kind == Kind::String && is(t, j + 1, ";")) {
            literals.push_back(t[j].text);
        } else if (is(t, j, "{")) {
            const std::size_t end = closing(t, j);
            // One token other than a literal, comma or brace disqualifies the whole list. `kDays[]
            // = {"lun", "mar"}` gives two texts, but {{"a", 1}} gives none here and is left to
            // read_tables.
            bool flat = true;
            for (std::size_t k = j; k < end && flat; ++k) {
                if (t[k].kind == Kind::String) literals.push_back(t[k].text);
                else flat = is(t, k, ",") || is(t, k, "{") || is(t, k, "}");
            }
            if (!flat) literals.clear();
        }
        if (!literals.empty()) unit.constants[name] = std::move(literals);
    }
}

// The literals of `return "..."` and `return cond ? "..." : "..."` statements.
void read_returns(Unit& unit) {
    const Tokens& t = unit.tokens;
    for (const Definition& def : unit.definitions) {
        for (std::size_t i = def.body.first; i < def.body.second; ++i) {
            if (!is(t, i, "return")) continue;
            std::size_t end = i;
            while (end < def.body.second && !is(t, end, ";")) ++end;
            // Skips a bare return and a statement that doesn't end in a literal, such as `return
            // "a" + name;`.
            if (end == i + 1 || t[end - 1].kind != Kind::String) continue;
            for (std::size_t k = i + 1; k < end; ++k) {
                // Takes a literal right after return, "?" or ":". In `return id == "x" ? "Sì" :
                // "No";` this leaves out "x", which belongs to the condition.
                if (t[k].kind == Kind::String && (k == i + 1 || is(t, k - 1, "?") || is(t, k - 1, ":")))
                    unit.returns[def.name].push_back(t[k].text);
            }
        }
    }
}

// The data members of `struct Name { ... };`, by position (member functions left out).
void read_structs(Unit& unit) {
    const Tokens& t = unit.tokens;
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
        // The brace must follow the name directly, so a struct with a base class isn't read.
        if (!is(t, i, "struct") || t[i + 1].kind != Kind::Ident || !is(t, i + 2, "{")) continue;
        const std::size_t end = closing(t, i + 2);
        std::vector<std::string> names;
        std::size_t start = i + 3;
        int depth = 0;
        for (std::size_t k = start; k < end; ++k) {
            // A ";" ends a member at depth zero only, so commas and semicolons within braces,
            // parentheses and template arguments don't cut one short.
            if (is(t, k, "(") || is(t, k, "{") || is(t, k, "<")) ++depth;
            if (is(t, k, ")") || is(t, k, "}") || is(t, k, ">")) --depth;
            if (depth != 0 || !is(t, k, ";")) continue;
            // `std::string_view prefix, suffix;` declares two members.
            for (const Range& declarator : split(t, {start, k}, true)) {
                std::string name;
                bool function = false;
                // The name is the last identifier before an initialiser, so `int size = kMax;`
                // gives "size" and not "kMax".
                for (std::size_t m = declarator.first; m < declarator.second && !is(t, m, "=") && !is(t, m, "{"); ++m) {
                    if (is(t, m, "(")) function = true;
                    if (t[m].kind == Kind::Ident) name = t[m].text;
                }
                if (!function && !name.empty()) names.push_back(name);
            }
            start = k + 1;
        }
        unit.members[t[i + 1].text] = std::move(names);
    }
    // std::pair is defined in no scanned source, so its members are supplied here. Tables of pairs
    // then work like tables of any struct.
    unit.members["pair"] = {"first", "second"};
}

// The element type of the declaration whose name is at `name`.
std::string element_type(const Tokens& t, std::size_t name) {
    if (name == 0) return {};
    // `Row kRows[]` ends here with "Row". With a template before the name, the walk below goes
    // back to the matching "<" and looks at the word in front of it.
    if (t[name - 1].kind == Kind::Ident) return t[name - 1].text;
    if (!is(t, name - 1, ">")) return {};
    int depth = 0;
    std::size_t open = name - 1;
    for (; open > 0; --open) {
        if (is(t, open, ">")) ++depth;
        if (is(t, open, "<") && --depth == 0) break;
    }
    if (open == 0 || t[open - 1].text != "array") return t[open - 1].text;
    // For `std::array<Row, 3> kRows` the word in front is array, so the element is the first name
    // inside the brackets, "Row", passing over std and const.
    for (std::size_t k = open + 1; k < name; ++k) {
        if (t[k].kind == Kind::Ident && t[k].text != "std" && t[k].text != "const") return t[k].text;
    }
    return {};
}

void read_tables(Unit& unit) {
    const Tokens& t = unit.tokens;
    for (std::size_t i = 1; i + 2 < t.size(); ++i) {
        if (t[i].kind != Kind::Ident) continue;
        std::size_t j = i + 1;
        if (is(t, j, "[")) j = closing(t, j) + 1;
        if (is(t, j, "=")) ++j;
        if (!is(t, j, "{")) continue;
        // In {{{"a", 1}, {"b", 2}}} the second brace closes right before the end and another
        // follows it, so one layer is removed. A single row {{"a", 1}} has a literal there and
        // stays as it is.
        Range body{j + 1, closing(t, j)};
        // std::array's extra braces around its rows.
        if (is(t, body.first, "{") && closing(t, body.first) + 1 == body.second && is(t, body.first + 1, "{"))
            body = {body.first + 1, body.second - 1};
        Table table{element_type(t, i), {}};
        for (const Range& row : split(t, body, false)) {
            if (is(t, row.first, "{") && closing(t, row.first) + 1 == row.second)
                table.rows.push_back(split(t, {row.first + 1, row.second - 1}, false));
        }
        // Many ordinary braces get this far, function bodies and plain initialisers among them.
        // Most of them drop out here for want of an element type or of rows in braces.
        if (!table.element.empty() && !table.rows.empty()) unit.tables.push_back(std::move(table));
    }
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The constructor does all the reading and learning, and the public methods only look things up.
// Units point into the list of files passed in, so that list must outlive the Scanner.
class Scanner {
public:
    explicit Scanner(const std::vector<SourceFile>& files) {
        for (const SourceFile& file : files) {
            Unit unit{&file, Lexer(file.content).run(), {}, {}, {}, {}, {}, {}};
            // Definitions come before read_returns, which walks their bodies.
            unit.definitions = definitions(unit.tokens);
            read_constants(unit);
            read_returns(unit);
            read_structs(unit);
            read_tables(unit);
            units_.push_back(std::move(unit));
        }
        // The seeds from which further helpers are learnt. find_helpers runs after the loop
        // because judging one file can need the header beside it.
        global_["tr"] = {0};
        global_["tr_args"] = {0};
        find_helpers();
    }

    // Reports the line of the call, even when the text comes from a constant or table elsewhere. A
    // helper's own tr(text) adds nothing, as a parameter leads to no literal. Texts used twice are
    // listed twice.
    std::vector<SourceText> texts() const {
        std::vector<SourceText> out;
        for (const Unit& unit : units_) {
            each_translated_argument(unit, {0, unit.tokens.size()}, [&](std::size_t call, Range arg) {
                for (std::string& text : argument_texts(unit, arg))
                    out.push_back({std::move(text), unit.file->path, unit.tokens[call].line});
            });
        }
        return out;
    }

    // Literals handed whole, as an argument, to a call of one of `sinks` that
    // is no translating helper of the file.
    std::vector<SourceText> handed_to(const std::set<std::string>& sinks) const {
        std::vector<SourceText> out;
        for (const Unit& unit : units_) {
            const Tokens& t = unit.tokens;
            for (std::size_t i = 0; i + 1 < t.size(); ++i) {
                // Unlike call_at, this accepts member calls, so view.sink("Testo") counts. A
                // helper is left out because its argument does get translated.
                if (t[i].kind != Kind::Ident || !sinks.contains(t[i].text) || !is(t, i + 1, "(") ||
                    helper(unit, t[i].text))
                    continue;
                for (const Range& arg : split(t, {i + 2, closing(t, i + 1)}, false))
                    if (arg.second == arg.first + 1 && t[arg.first].kind == Kind::String)
                        out.push_back({t[arg.first].text, unit.file->path, t[arg.first].line});
            }
        }
        return out;
    }

private:
    // The file's own helpers win over the shared ones of the same name.
    const std::set<std::size_t>* helper(const Unit& unit, const std::string& name) const {
        if (auto it = unit.local.find(name); it != unit.local.end()) return &it->second;
        if (auto it = global_.find(name); it != global_.end()) return &it->second;
        return nullptr;
    }

    // A helper defined in a header, or declared in the header beside its source, is seen everywhere.
    bool exported(const Unit& unit, const std::string& name) const {
        const std::string& path = unit.file->path;
        if (ends_with(path, ".h")) return true;
        // Exchanges the four characters of ".cpp" for ".h" to find the header in the same folder.
        // A function missing there stays local, so an unrelated function of the same name in
        // another file isn't treated as a helper.
        const std::string header = path.substr(0, path.size() - 4) + ".h";
        for (const Unit& other : units_) {
            if (other.file->path != header) continue;
            for (std::size_t i = 0; i + 1 < other.tokens.size(); ++i)
                if (other.tokens[i].text == name && is(other.tokens, i + 1, "(")) return true;
        }
        return false;
    }

    void find_helpers() {
        // Repeats until a pass learns nothing. If row calls title and title calls tr, with row
        // read first, pass one marks title, pass two marks row and pass three ends the loop. It
        // must end, as positions are only ever added and each function has a limited number.
        for (bool changed = true; changed;) {
            changed = false;
            for (Unit& unit : units_) {
                for (const Definition& def : unit.definitions) changed |= learn(unit, def);
            }
        }
    }

    // Calls `visit(call token, argument)` for each argument that a call in
    // `range` hands to a translating position.
    template <class Visit>
    void each_translated_argument(const Unit& unit, Range range, Visit visit) const {
        const Tokens& t = unit.tokens;
        for (std::size_t i = range.first; i < range.second && i + 1 < t.size(); ++i) {
            const auto call = call_at(t, i);
            if (!call) continue;
            const std::set<std::size_t>* positions = helper(unit, call->name);
            if (!positions) continue;
            // A position past the arguments given is a parameter left to its default. While learn
            // is visiting, a function that calls itself can add to this very set; std::set and
            // std::map keep iterators and references valid through that.
            for (std::size_t position : *positions)
                if (position < call->args.size()) visit(i, call->args[position]);
        }
    }

    // Marks the definition's parameters that its body hands to a translating position.
    bool learn(Unit& unit, const Definition& def) {
        const Tokens& t = unit.tokens;
        bool changed = false;
        each_translated_argument(unit, def.body, [&](std::size_t, Range arg) {
            // Only a parameter passed on by itself counts. With tr(name + "x") the caller's
            // literal is not the key, so nothing is learnt.
            if (arg.second != arg.first + 1 || t[arg.first].kind != Kind::Ident) return;
            const auto param = std::find(def.params.begin(), def.params.end(), t[arg.first].text);
            if (param == def.params.end()) return;
            Helpers& scope = exported(unit, def.name) ? global_ : unit.local;
            // For row(id, label) with tr(label) in its body this inserts 1. `second` is true for a
            // new position alone, which is what lets find_helpers come to an end.
            changed |= scope[def.name].insert(static_cast<std::size_t>(param - def.params.begin())).second;
        });
        return changed;
    }

    // The member pointer chooses which of a unit's maps to search. The file itself comes first,
    // then the others in order, and the first match is taken.
    const std::vector<std::string>* lookup(const Unit& unit, const std::string& name,
                                           std::map<std::string, std::vector<std::string>> Unit::*table) const {
        if (auto it = (unit.*table).find(name); it != (unit.*table).end()) return &it->second;
        // Constants of another source file are its own; functions are found anywhere.
        const bool anywhere = table == &Unit::returns;
        for (const Unit& other : units_) {
            if (!anywhere && !ends_with(other.file->path, ".h")) continue;
            if (auto it = (other.*table).find(name); it != (other.*table).end()) return &it->second;
        }
        return nullptr;
    }

    // The literals an argument hands over: its own top-level literals, or
    // those of the named constant, literal-returning function or table field
    // it is. A text joined at run time (`+`) is no key and gives none.
    std::vector<std::string> argument_texts(const Unit& unit, Range arg) const {
        const Tokens& t = unit.tokens;
        std::vector<std::string> out;
        int depth = 0;
        for (std::size_t i = arg.first; i < arg.second; ++i) {
            // Literals inside nested brackets belong to an inner call and are passed over, while
            // both branches of `on ? "Attiva" : "Disattiva"` are taken.
            if (is(t, i, "(") || is(t, i, "[") || is(t, i, "{")) ++depth;
            if (is(t, i, ")") || is(t, i, "]") || is(t, i, "}")) --depth;
            if (depth == 0 && is(t, i, "+")) return joined_text(unit, arg);
            if (depth == 0 && t[i].kind == Kind::String) out.push_back(t[i].text);
        }
        if (!out.empty() || arg.first >= arg.second || t[arg.first].kind != Kind::Ident) return out;
        // An argument ending in a member, such as rows[i].label, is resolved by that member's name
        // alone.
        if (arg.second - arg.first >= 3 && t[arg.second - 1].kind == Kind::Ident &&
            (is(t, arg.second - 2, ".") || is(t, arg.second - 2, "->")))
            return field_texts(unit, t[arg.second - 1].text);
        const std::string& name = t[arg.first].text;
        const std::size_t after = arg.first + 1;
        const std::vector<std::string>* found = nullptr;
        // The value of an index isn't known here, so kNames[i] stands for each text of the array,
        // just as a call stands for each literal its function returns.
        if (after == arg.second || (is(t, after, "[") && closing(t, after) + 1 == arg.second))
            found = lookup(unit, name, &Unit::constants);
        else if (is(t, after, "(") && closing(t, after) + 1 == arg.second)
            found = lookup(unit, name, &Unit::returns);
        if (found) out = *found;
        return out;
    }

    // A text joined from literals and named constants (`std::string("a ") +
    // kName + "."`) is the key it makes; with any other part it is none.
    std::vector<std::string> joined_text(const Unit& unit, Range arg) const {
        const Tokens& t = unit.tokens;
        std::string text;
        std::size_t start = arg.first;
        int depth = 0;
        // Runs one step past the last token so that the final part is closed like those ended by a
        // "+".
        for (std::size_t i = arg.first; i <= arg.second; ++i) {
            if (i < arg.second && (is(t, i, "(") || is(t, i, "[") || is(t, i, "{"))) ++depth;
            if (i < arg.second && (is(t, i, ")") || is(t, i, "]") || is(t, i, "}"))) --depth;
            if (i < arg.second && !(depth == 0 && is(t, i, "+"))) continue;
            const std::size_t n = i - start;
            const std::vector<std::string>* constant =
                n == 1 && t[start].kind == Kind::Ident ? lookup(unit, t[start].text, &Unit::constants) : nullptr;
            if (n == 1 && t[start].kind == Kind::String) text += t[start].text;
            else if (n == 6 && is(t, start, "std") && t[start + 2].text == "string" && t[start + 4].kind == Kind::String)
                text += t[start + 4].text;
            else if (constant && constant->size() == 1) text += constant->front();
            else return {};
            start = i + 1;
        }
        return {text};
    }

    // The literals that constant tables give the member `field`: of the
    // file's own structs and tables when it has such a struct, else of the
    // headers' structs, from tables in this file, the header or beside it.
    std::vector<std::string> field_texts(const Unit& unit, const std::string& field) const {
        std::vector<std::string> out;
        const auto gather = [&](const Unit& owner, const std::vector<const Unit*>& users) {
            bool found = false;
            for (const auto& [type, members] : owner.members) {
                const auto member = std::find(members.begin(), members.end(), field);
                // The pair entry answers for first and second and for no other field, and those
                // two names are looked up in no other struct.
                if (member == members.end() || (type == "pair") != (field == "first" || field == "second")) continue;
                found = true;
                for (const Unit* user : users)
                    for (const Table& table : user->tables)
                        if (table.element == type)
                            row_texts(user->tokens, table, static_cast<std::size_t>(member - members.begin()), field, out);
            }
            return found;
        };
        // A match in the file's own structs ends the search even if its tables gave no text. Each
        // unit has the pair entry, so first and second never go beyond the file itself.
        if (gather(unit, {&unit})) return out;
        for (const Unit& header : units_) {
            if (!ends_with(header.file->path, ".h")) continue;
            std::vector<const Unit*> users{&unit, &header};
            const std::string source = header.file->path.substr(0, header.file->path.size() - 2) + ".cpp";
            for (const Unit& other : units_)
                if (other.file->path == source && &other != &unit) users.push_back(&other);
            gather(header, users);
        }
        return out;
    }

    static void row_texts(const Tokens& t, const Table& table, std::size_t index, const std::string& field,
                          std::vector<std::string>& out) {
        for (const std::vector<Range>& row : table.rows) {
            for (const Range& part : row) {
                // A designated part is exactly four tokens, as in `.label = "Posta"`, with the
                // literal last. The positional case below wants a single token, so no literal is
                // taken by both.
                const bool designated = part.second == part.first + 4 && is(t, part.first, ".") &&
                                        t[part.first + 1].text == field && is(t, part.first + 2, "=");
                if (designated && t[part.first + 3].kind == Kind::String) out.push_back(t[part.first + 3].text);
            }
            // A row shorter than the struct leaves the later members out, hence the check on its
            // size.
            if (index < row.size() && row[index].second == row[index].first + 1 && t[row[index].first].kind == Kind::String)
                out.push_back(t[row[index].first].text);
        }
    }

    std::vector<Unit> units_;
    Helpers global_;
};

}  // namespace

std::vector<SourceText> translated_source_texts(const std::vector<SourceFile>& files) {
    // The temporary Scanner lives until the result is built, and the texts and paths in it are
    // copies of their own.
    return Scanner(files).texts();
}

std::vector<SourceText> literals_handed_to(const std::vector<SourceFile>& files, const std::set<std::string>& sinks) {
    return Scanner(files).handed_to(sinks);
}

std::vector<SourceText> literals_within_calls_to(const std::vector<SourceFile>& files,
                                                const std::set<std::string>& callees) {
    std::vector<SourceText> out;
    for (const SourceFile& file : files) {
        const Tokens t = Lexer(file.content).run();
        std::size_t inside_until = 0;  // a nested call's literals are its caller's already
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            if (i < inside_until) {
                if (t[i].kind == Kind::String) out.push_back({t[i].text, file.path, t[i].line});
                continue;
            }
            // From here to the closing bracket each literal is reported, however deeply nested.
            // With an unclosed bracket the range runs to the end of the file.
            if (t[i].kind == Kind::Ident && callees.contains(t[i].text) && is(t, i + 1, "(")) inside_until = closing(t, i + 1);
        }
    }
    return out;
}

std::vector<SourceText> string_literals(const SourceFile& file) {
    std::vector<SourceText> out;
    // run() returns the tokens by value, so they outlive the temporary Lexer and their texts can
    // be moved out.
    for (Token& token : Lexer(file.content).run())
        if (token.kind == Kind::String) out.push_back({std::move(token.text), file.path, token.line});
    return out;
}

std::vector<SourceFile> read_source_tree(const std::string& root) {
    std::vector<SourceFile> files;
    // Throws if root can't be opened, so a wrong path doesn't pass for an empty source tree.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || !(ends_with(path, ".h") || ends_with(path, ".cpp"))) continue;
        // Binary mode keeps the bytes as they are; the Lexer skips carriage returns itself.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        files.push_back({path, content.str()});
    }
    // Directories are listed in no fixed order. Sorting by path keeps reports the same between
    // runs, and with them the first match that lookup takes.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

}  // namespace quillery::testing
