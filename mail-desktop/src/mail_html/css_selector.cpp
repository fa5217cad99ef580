/*
 * Turns selector text into compounds joined by combinators, then finds the elements of an HTML
 * tree that match. The parser reads left to right with a single cursor, and one construct it can't
 * read fails the whole selector. Matching fills a table with a slot for each pair of node and
 * compound, going through nodes by rising id. It therefore relies on parents and earlier siblings
 * having smaller ids than the elements that look back at them. Specificity is counted separately,
 * from the raw text and without parsing.
 */
#include "mail_html/css_selector.h"

#include "mail_html/css_values.h"

#include <algorithm>
#include <charconv>

namespace quillery::css {

namespace {

bool is_css_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Bytes from 0x80 up belong to non-ASCII UTF-8 characters. They are accepted one by one, so such
// names pass through without being decoded.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Recursive descent over a view, so the text must outlive the parser. Each method starts at the
// cursor and leaves it behind what it consumed. After a failure the cursor may stand anywhere, so
// callers pass the empty result on and don't try another reading.
class SelectorParser {
public:
    explicit SelectorParser(std::string_view text) : text_(text) {}

    std::optional<Selector> selector() {
        Selector out;
        skip_space();
        // Each round reads one compound and the combinator after it, which leaves one combinator
        // fewer than compounds. "ul > li" reads ul, takes ">" as Child, reads li and returns at
        // the end of the text.
        for (;;) {
            auto compound = this->compound();
            // Also catches empty text and a combinator with nothing behind it, as in "ul >".
            if (!compound) return std::nullopt;
            out.compounds.push_back(std::move(*compound));
            // Space is remembered because it may itself be the descendant combinator. At the end
            // of the text it means nothing, hence the check for the end comes first.
            const bool spaced = skip_space();
            if (done()) return out;
            Combinator combinator = Combinator::Descendant;
            if (peek() == '>' || peek() == '+' || peek() == '~') {
                combinator = peek() == '>' ? Combinator::Child
                             : peek() == '+' ? Combinator::NextSibling
                                             : Combinator::LaterSibling;
                ++at_;
                skip_space();
            } else if (!spaced) {
                // Two compounds with neither space nor mark between them can't be joined. This is
                // also where a comma, as in "a,b", is refused.
                return std::nullopt;
            }
            out.combinators.push_back(combinator);
        }
    }

    // A comma-separated list of compounds, as :not() takes it.
    std::optional<std::vector<Compound>> compound_list() {
        std::vector<Compound> out;
        for (;;) {
            skip_space();
            auto compound = this->compound();
            if (!compound) return std::nullopt;
            out.push_back(std::move(*compound));
            skip_space();
            if (done()) return out;
            // After a compound only a comma or the end is allowed, so "a b" with its combinator is
            // refused inside :not().
            if (peek() != ',') return std::nullopt;
            ++at_;
        }
    }

private:
    bool done() const { return at_ >= text_.size(); }
    // The NUL returned at the end equals no mark and is no name character, so callers can compare
    // without a bounds check.
    char peek() const { return done() ? '\0' : text_[at_]; }

    bool skip_space() {
        const std::size_t start = at_;
        while (!done() && is_css_space(peek())) ++at_;
        return at_ > start;
    }

    // An identifier; escapes of non-hex characters stand for themselves.
    std::optional<std::string> identifier() {
        std::string out;
        const std::size_t start = at_;
        while (!done()) {
            const char c = peek();
            if (c == '\\') {
                if (at_ + 1 >= text_.size()) return std::nullopt;
                const char escaped = text_[at_ + 1];
                // A hex digit after the backslash would begin a numeric code point escape. Those
                // are not decoded, so the identifier is refused.
                if (is_digit(escaped) || (escaped >= 'a' && escaped <= 'f') || (escaped >= 'A' && escaped <= 'F'))
                    return std::nullopt;
                // "a\:b" yields the name "a:b"; the cursor skips the backslash and the character
                // together.
                out += escaped;
                at_ += 2;
            } else if (is_name_char(c)) {
                out += c;
                ++at_;
            } else {
                break;
            }
        }
        if (at_ == start) return std::nullopt;
        // A name may begin with one hyphen, but then needs a character that is no digit: "-a"
        // passes, while "-", "-2a" and "--a" fail. The size test comes first because it protects
        // the index after it.
        const std::size_t lead = out.starts_with('-') ? 1 : 0;
        if (out.size() == lead || is_digit(out[lead]) || out.starts_with("--")) return std::nullopt;
        return out;
    }

    std::optional<std::string> quoted_string() {
        const char quote = peek();
        ++at_;
        std::string out;
        while (!done() && peek() != quote) {
            // Drops the backslash and takes the next character as it is, so an escaped quote
            // doesn't end the string.
            if (peek() == '\\' && at_ + 1 < text_.size()) ++at_;
            out += peek();
            ++at_;
        }
        // The text ran out before the closing quote.
        if (done()) return std::nullopt;
        ++at_;
        return out;
    }

    std::optional<Compound> compound() {
        Compound out;
        // Tells a compound that consumed something from an empty one. "*" leaves no tag and no
        // tests, so the result alone couldn't show it.
        bool any = false;
        if (peek() == '*') {
            ++at_;
            any = true;
        } else if (is_name_char(peek()) || peek() == '\\') {
            auto name = identifier();
            if (!name) return std::nullopt;
            // Tags are later compared exactly, so lowering this side makes "TD" match a tree whose
            // tag names are lower case.
            out.tag = ascii_lower(*name);
            any = true;
        }
        for (;;) {
            const char c = peek();
            if (c != '#' && c != '.' && c != '[' && c != ':') break;
            auto test = simple_test();
            if (!test) return std::nullopt;
            out.tests.push_back(std::move(*test));
            any = true;
        }
        if (!any) return std::nullopt;
        return out;
    }

    std::optional<SimpleTest> simple_test() {
        const char c = peek();
        // Steps over the mark that chose the branch, so the methods below start right behind "#",
        // ".", "[" or ":".
        ++at_;
        if (c == '#' || c == '.') {
            auto name = identifier();
            if (!name) return std::nullopt;
            SimpleTest test;
            test.kind = c == '#' ? SimpleTest::Kind::Id : SimpleTest::Kind::Class;
            test.name = std::move(*name);
            return test;
        }
        if (c == '[') return attribute_test();
        // Only ":" is left, since compound() calls this on four marks. With "::" the second colon
        // is no name character, so pseudo-elements fail.
        return pseudo_class();
    }

    std::optional<SimpleTest> attribute_test() {
        skip_space();
        auto name = identifier();
        if (!name) return std::nullopt;
        SimpleTest test;
        test.kind = SimpleTest::Kind::Attribute;
        test.attribute.name = ascii_lower(*name);
        skip_space();
        if (peek() == ']') {
            ++at_;
            // A bare [name] keeps the default operator, Exists, which asks only for presence.
            return test;
        }
        using Op = AttributeTest::Op;
        constexpr std::pair<char, Op> prefixed[] = {
            {'~', Op::Includes}, {'|', Op::DashMatch}, {'^', Op::Prefix}, {'$', Op::Suffix}, {'*', Op::Substring}};
        // Stands when no mark comes before the equals sign.
        Op op = Op::Equals;
        for (const auto& [mark, kind] : prefixed) {
            if (peek() == mark) {
                op = kind;
                ++at_;
            }
        }
        if (peek() != '=') return std::nullopt;
        ++at_;
        skip_space();
        // An unquoted value has to be an identifier, so [width=600] is refused while [width="600"]
        // is read.
        std::optional<std::string> value =
            peek() == '"' || peek() == '\'' ? quoted_string() : identifier();
        if (!value) return std::nullopt;
        test.attribute.op = op;
        test.attribute.value = std::move(*value);
        skip_space();
        // An "i" before the bracket makes the value comparison ignore ASCII case; "s" states the
        // default of an exact comparison.
        if (peek() == 'i' || peek() == 'I' || peek() == 's' || peek() == 'S') {
            test.attribute.ignore_case = peek() == 'i' || peek() == 'I';
            ++at_;
            skip_space();
        }
        if (peek() != ']') return std::nullopt;
        ++at_;
        return test;
    }

    std::optional<SimpleTest> pseudo_class() {
        auto raw = identifier();
        if (!raw) return std::nullopt;
        const std::string name = ascii_lower(*raw);
        SimpleTest test;
        using Kind = SimpleTest::Kind;
        // Fills the shared test and returns a copy of it; kinds that need no position keep the
        // default nth value.
        const auto structural = [&](Kind kind, NthTest nth = {}) {
            test.kind = kind;
            test.nth = nth;
            return test;
        };
        // Position tests become an+b with a = 0 and b = 1, meaning position 1 exactly. The two
        // flags choose counting within the type and counting from the end.
        if (name == "first-child") return structural(Kind::Nth, {0, 1, false, false});
        if (name == "last-child") return structural(Kind::Nth, {0, 1, false, true});
        if (name == "first-of-type") return structural(Kind::Nth, {0, 1, true, false});
        if (name == "last-of-type") return structural(Kind::Nth, {0, 1, true, true});
        if (name == "only-child") return structural(Kind::OnlyChild);
        if (name == "only-of-type") return structural(Kind::OnlyOfType);
        if (name == "root") return structural(Kind::Root);
        if (name == "empty") return structural(Kind::Empty);
        if (name == "link" || name == "any-link") return structural(Kind::Link);
        // Names without an argument are settled above, so an unknown one such as :hover is refused
        // here.
        if (peek() != '(') return std::nullopt;
        ++at_;
        const std::size_t close = text_.find(')', at_);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view argument = text_.substr(at_, close - at_);
        at_ = close + 1;
        if (name == "not") {
            // A second parser works on the argument alone and must use it up completely. Its
            // cursor is independent of this one, which already stands behind the closing
            // parenthesis.
            auto alternatives = SelectorParser(argument).compound_list();
            if (!alternatives) return std::nullopt;
            test.kind = Kind::Not;
            test.alternatives = std::move(*alternatives);
            return test;
        }
        const bool of_type = name == "nth-of-type" || name == "nth-last-of-type";
        const bool from_end = name == "nth-last-child" || name == "nth-last-of-type";
        // Lets through the four nth names only: the two flags cover three of them, and nth-child
        // has neither set.
        if (!of_type && !from_end && name != "nth-child") return std::nullopt;
        auto nth = parse_nth(argument);
        if (!nth) return std::nullopt;
        nth->of_type = of_type;
        nth->from_end = from_end;
        return structural(Kind::Nth, *nth);
    }

    static std::optional<long> integer(std::string_view text) {
        // std::from_chars doesn't accept a leading plus sign, so it is removed first.
        if (text.starts_with('+')) text.remove_prefix(1);
        if (text.empty()) return std::nullopt;
        long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The number must fill the whole text. The limit of one million keeps the later arithmetic
        // on positions far from overflow.
        if (error != std::errc{} || end != text.data() + text.size() || std::abs(value) > 1'000'000) return std::nullopt;
        return value;
    }

    // an+b, odd, even, or a plain number.
    static std::optional<NthTest> parse_nth(std::string_view argument) {
        std::string text;
        // Dropping spaces and lowering letters first lets "2N + 1" be read as "2n+1".
        for (const char c : argument)
            if (!is_css_space(c)) text += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (text == "odd") return NthTest{2, 1};
        if (text == "even") return NthTest{2, 0};
        const std::size_t n = text.find('n');
        // Without an "n" the text is a plain position: "3" becomes a = 0, b = 3.
        if (n == std::string::npos) {
            const auto b = integer(text);
            if (!b) return std::nullopt;
            return NthTest{0, *b};
        }
        const std::string_view a_text = std::string_view(text).substr(0, n);
        // A bare "n" or "+n" stands for a = 1 and "-n" for a = -1. "-n+3" thus gives a = -1 and b
        // = 3, which selects positions 1 to 3.
        std::optional<long> a = a_text.empty() || a_text == "+" ? 1L : a_text == "-" ? -1L : integer(a_text);
        std::optional<long> b = n + 1 == text.size() ? 0L : integer(std::string_view(text).substr(n + 1));
        if (!a || !b) return std::nullopt;
        return NthTest{*a, *b};
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

bool is_element(const HtmlTree& tree, NodeId id) { return id != kNoNode && tree[id].is_element(); }

NodeId parent_element(const HtmlTree& tree, NodeId id) {
    // The top element hangs from a node that is no element, so it gets kNoNode and child or
    // descendant combinators can't reach above it.
    const NodeId parent = tree[id].parent;
    return is_element(tree, parent) ? parent : kNoNode;
}

// The element siblings before (step -1) or after (step +1) the element.
NodeId sibling_element(const HtmlTree& tree, NodeId id, int step) {
    const NodeId parent = tree[id].parent;
    if (parent == kNoNode) return kNoNode;
    const std::vector<NodeId>& siblings = tree[parent].children;
    // The binary search needs the children in ascending id order, with the element itself among
    // them. From there the loop passes over text and other nodes.
    auto it = std::lower_bound(siblings.begin(), siblings.end(), id);
    for (;;) {
        if (step < 0) {
            if (it == siblings.begin()) return kNoNode;
            --it;
        } else {
            ++it;
            if (it == siblings.end()) return kNoNode;
        }
        if (tree[*it].is_element()) return *it;
    }
}

bool attribute_matches(const HtmlTree& tree, NodeId id, const AttributeTest& test) {
    const std::string* found = tree.attribute(id, test.name);
    if (!found) return false;
    // Copies are made so that both sides can be lowered alike; only ASCII letters change.
    const std::string value = test.ignore_case ? ascii_lower(*found) : *found;
    const std::string wanted = test.ignore_case ? ascii_lower(test.value) : test.value;
    using Op = AttributeTest::Op;
    switch (test.op) {
    case Op::Exists: return true;
    case Op::Equals: return value == wanted;
    case Op::Includes: {
        // A word in a space-separated list can't be empty or hold a space, so such a value matches
        // nothing.
        if (wanted.empty() || wanted.find_first_of(" \t\n\r\f") != std::string::npos) return false;
        std::size_t at = 0;
        while (at < value.size()) {
            // The search returns npos after the last word, which the minimum turns into the end of
            // the value. Doubled spaces give empty pieces, and these never equal the non-empty
            // word wanted.
            const std::size_t end = std::min(value.find_first_of(" \t\n\r\f", at), value.size());
            if (std::string_view(value).substr(at, end - at) == wanted) return true;
            at = end + 1;
        }
        return false;
    }
    // "en" matches "en" and "en-US" but not "english", because the hyphen is part of the prefix.
    case Op::DashMatch: return value == wanted || value.starts_with(wanted + "-");
    // An empty prefix would match each string, so it is ruled out; the two cases below do the
    // same.
    case Op::Prefix: return !wanted.empty() && value.starts_with(wanted);
    case Op::Suffix: return !wanted.empty() && value.ends_with(wanted);
    case Op::Substring: return !wanted.empty() && value.find(wanted) != std::string::npos;
    }
    return false;
}

bool has_class(const HtmlTree& tree, NodeId id, std::string_view name) {
    const std::string* classes = tree.attribute(id, "class");
    if (!classes) return false;
    std::size_t at = 0;
    while (at < classes->size()) {
        const std::size_t end = std::min(classes->find_first_of(" \t\n\r\f", at), classes->size());
        // Compares whole words with case respected, so "btn" doesn't match the class "btn-big".
        if (std::string_view(*classes).substr(at, end - at) == name) return true;
        at = end + 1;
    }
    return false;
}

// The element's 1-based position among its siblings (of its type).
long position_of(const HtmlTree& tree, NodeId id, const NthTest& nth) {
    const HtmlNode& node = tree[id];
    // Counting from the end mirrors the index: with 5 siblings, index 5 becomes 5 - 5 + 1 = 1 and
    // index 1 becomes 5.
    if (nth.of_type) return nth.from_end ? node.type_count - node.type_index + 1 : node.type_index;
    return nth.from_end ? node.sibling_count - node.sibling_index + 1 : node.sibling_index;
}

bool nth_matches(long position, const NthTest& nth) {
    // Handled apart because a is the divisor below.
    if (nth.a == 0) return position == nth.b;
    const long offset = position - nth.b;
    // Needs a whole step count of 0 or more. For 2n+1, position 5 gives offset 4 and 2 steps, a
    // match. For -n+3, position 5 gives offset 2 and -2 steps, no match, while position 2 gives -1
    // and 1 step.
    return offset % nth.a == 0 && offset / nth.a >= 0;
}

// Declared early because :not() makes compounds and tests call each other.
bool compound_matches(const HtmlTree& tree, NodeId id, const Compound& compound);

bool test_matches(const HtmlTree& tree, NodeId id, const SimpleTest& test) {
    using Kind = SimpleTest::Kind;
    switch (test.kind) {
    case Kind::Id: {
        const std::string* value = tree.attribute(id, "id");
        return value && *value == test.name;
    }
    case Kind::Class: return has_class(tree, id, test.name);
    case Kind::Attribute: return attribute_matches(tree, id, test.attribute);
    case Kind::Nth: return nth_matches(position_of(tree, id, test.nth), test.nth);
    // Node 0 is the top of the tree, so the root element is one directly below it.
    case Kind::Root: return tree[id].parent == 0;
    case Kind::Empty:
        // Text of spaces alone still counts as content; a node that is neither element nor text
        // doesn't.
        return std::none_of(tree[id].children.begin(), tree[id].children.end(), [&](NodeId child) {
            return tree[child].is_element() || (tree[child].kind == HtmlNode::Kind::Text && !tree[child].text.empty());
        });
    // The presence of href decides; its value isn't looked at.
    case Kind::Link: return (tree[id].tag == "a" || tree[id].tag == "area") && tree.attribute(id, "href");
    case Kind::OnlyChild: return tree[id].sibling_count == 1;
    case Kind::OnlyOfType: return tree[id].type_count == 1;
    case Kind::Not:
        return std::none_of(test.alternatives.begin(), test.alternatives.end(),
                            [&](const Compound& compound) { return compound_matches(tree, id, compound); });
    }
    return false;
}

bool compound_matches(const HtmlTree& tree, NodeId id, const Compound& compound) {
    if (!compound.tag.empty() && tree[id].tag != compound.tag) return false;
    // With no tests this is true, which is how "*" and a bare tag name work.
    return std::all_of(compound.tests.begin(), compound.tests.end(),
                       [&](const SimpleTest& test) { return test_matches(tree, id, test); });
}

// One pass in document order over the whole tree: parents and earlier
// siblings are decided before an element, so each (element, compound) pair
// is settled once and no combinator ever backtracks.
class SelectionTable {
public:
    SelectionTable(const Selector& selector, const HtmlTree& tree)
        : selector_(selector), tree_(tree), width_(selector.compounds.size()),
          matched_(tree.nodes.size() * width_, 0), above_(matched_.size(), 0), before_(matched_.size(), 0) {}

    std::vector<NodeId> select() {
        std::vector<NodeId> out;
        for (NodeId id = 0; id < tree_.nodes.size(); ++id) {
            // Slots of other nodes stay 0, so nothing can match through them.
            if (!tree_[id].is_element()) continue;
            const NodeId parent = parent_element(tree_, id);
            const NodeId previous = sibling_element(tree_, id, -1);
            for (std::size_t k = 0; k < width_; ++k) {
                const bool match = compound_matches(tree_, id, selector_.compounds[k]) && joined(k, parent, previous);
                matched_[slot(id, k)] = match;
                // Carries a match down the tree: set when this element or one of its ancestors
                // matched compound k. For "div p" with a span between the two, the span inherits
                // the div's mark, and the p finds it by looking at its parent only.
                above_[slot(id, k)] = match || (parent != kNoNode && above_[slot(parent, k)]);
                // The same idea sideways, carried from one element sibling to the next for "~".
                before_[slot(id, k)] = match || (previous != kNoNode && before_[slot(previous, k)]);
            }
            // Only the last compound names the elements wanted; the ones before it are conditions.
            if (matched_[slot(id, width_ - 1)]) out.push_back(id);
        }
        return out;
    }

private:
    // Each node owns width_ neighbouring slots. The id is widened first so that the product is
    // computed in std::size_t.
    std::size_t slot(NodeId id, std::size_t k) const { return static_cast<std::size_t>(id) * width_ + k; }

    // Whether compounds [0, k - 1] stand where the combinator before k needs them.
    bool joined(std::size_t k, NodeId parent, NodeId previous) const {
        // The first compound has nothing to its left that could fail.
        if (k == 0) return true;
        switch (selector_.combinators[k - 1]) {
        case Combinator::Child: return parent != kNoNode && matched_[slot(parent, k - 1)];
        case Combinator::Descendant: return parent != kNoNode && above_[slot(parent, k - 1)];
        case Combinator::NextSibling: return previous != kNoNode && matched_[slot(previous, k - 1)];
        case Combinator::LaterSibling: return previous != kNoNode && before_[slot(previous, k - 1)];
        }
        return false;
    }

    // Held by reference, so selector and tree must outlive the table; select_elements() uses it
    // within a single call.
    const Selector& selector_;
    const HtmlTree& tree_;
    // Has to stay declared before the vectors: members are initialized in this order, and the
    // vector sizes are computed from it.
    std::size_t width_;
    std::vector<std::uint8_t> matched_, above_, before_;
};

}  // namespace

std::optional<Selector> parse_selector(std::string_view text) {
    return SelectorParser(text).selector();
}

std::vector<NodeId> select_elements(const Selector& selector, const HtmlTree& tree) {
    // With no compounds, width_ - 1 in select() would wrap around to a huge index.
    if (selector.compounds.empty()) return {};
    return SelectionTable(selector, tree).select();
}

std::uint32_t selector_specificity(std::string_view text) {
    std::uint32_t total = 0;
    // Makes only the first letter of a type name count, and keeps letters after ".", "#", ":" or
    // "[" from counting. "div.note p" gives 1 + 10 + 1 = 12, and "#main > a:link" gives 100 + 1 +
    // 10 = 111.
    bool compound_start = true;
    for (const char c : text) {
        if (c == '#') {
            total += 100;
            compound_start = false;
        } else if (c == '.' || c == ':' || c == '[') {
            total += 10;
            compound_start = false;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            if (compound_start) total += 1;
            compound_start = false;
        } else if (c == ' ' || c == '+' || c == '>' || c == '~') {
            compound_start = true;
        } else {
            compound_start = false;
        }
    }
    return total;
}

}  // namespace quillery::css
