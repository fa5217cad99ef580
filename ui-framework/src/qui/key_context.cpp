/*
 * Parses key contexts and the predicates of bindings, and evaluates those predicates against a
 * stack of contexts with the outermost first. Parser is a recursive descent in which each level
 * calls the next tighter one: ">" binds loosest, then "||", "&&", "!", and last names, comparisons
 * and parentheses. An error passes up unchanged through the levels to KeyContextPredicate::parse.
 * eval_node walks the finished tree over a slice of the stack; eval gives it the whole stack,
 * depth ever longer prefixes of it.
 */
#include "qui/key_context.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace qui {

// The kind decides which fields are set: Identifier uses left, the comparisons left and right, Not
// only a, and And, Or and Child both a and b.
struct KeyContextPredicate::Node {
    enum class Kind { Identifier, Equal, NotEqual, Not, And, Or, Child };
    Kind kind;
    std::string left, right;  // identifier, or key and value
    std::shared_ptr<const Node> a, b;
};

namespace {

using Node = KeyContextPredicate::Node;
using NodePtr = std::shared_ptr<const Node>;

class Parser {
public:
    explicit Parser(const std::string& source) : s_(source) {}

    std::expected<NodePtr, std::string> parse() {
        auto node = parse_child();
        if (!node) return node;
        skip();
        // Leftover text is an error, so "A B" fails at "B" instead of being read as "A".
        if (pos_ != s_.size()) return error("unexpected \"" + s_.substr(pos_) + "\"");
        return node;
    }

private:
    std::unexpected<std::string> error(const std::string& what) const {
        return std::unexpected("key context \"" + s_ + "\": " + what);
    }
    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    // Skips blanks even when the token does not follow, but passes the token only on a match. pos_
    // stays at or below the size, which compare needs in order not to throw.
    bool eat(const std::string& token) {
        skip();
        if (s_.compare(pos_, token.size(), token) == 0) {
            pos_ += token.size();
            return true;
        }
        return false;
    }
    static NodePtr make(Node::Kind kind, NodePtr a, NodePtr b) {
        return std::make_shared<Node>(Node{kind, {}, {}, std::move(a), std::move(b)});
    }
    std::expected<NodePtr, std::string> parse_child() {
        auto left = parse_or();
        if (!left) return left;
        while (true) {
            skip();
            if (pos_ < s_.size() && s_[pos_] == '>') {
                ++pos_;
                auto right = parse_or();
                if (!right) return right;
                // Folding to the left reads "A > B > C" as "(A > B) > C".
                left = make(Node::Kind::Child, *left, *right);
            } else {
                return left;
            }
        }
    }
    std::expected<NodePtr, std::string> parse_or() {
        auto left = parse_and();
        if (!left) return left;
        while (eat("||")) {
            auto right = parse_and();
            if (!right) return right;
            left = make(Node::Kind::Or, *left, *right);
        }
        return left;
    }
    std::expected<NodePtr, std::string> parse_and() {
        auto left = parse_not();
        if (!left) return left;
        while (eat("&&")) {
            auto right = parse_not();
            if (!right) return right;
            left = make(Node::Kind::And, *left, *right);
        }
        return left;
    }
    std::expected<NodePtr, std::string> parse_not() {
        skip();
        // A "!" followed by "=" is not a negation, so a stray "!=" reaches parse_primary and is
        // reported there.
        if (pos_ < s_.size() && s_[pos_] == '!' && !(pos_ + 1 < s_.size() && s_[pos_ + 1] == '=')) {
            ++pos_;
            auto inner = parse_not();
            if (!inner) return inner;
            return make(Node::Kind::Not, *inner, nullptr);
        }
        return parse_primary();
    }
    std::expected<NodePtr, std::string> parse_primary() {
        if (eat("(")) {
            // Parentheses start again at the loosest level, so "(A > B) || C" is allowed.
            auto inner = parse_child();
            if (!inner) return inner;
            if (!eat(")")) return error("missing \")\"");
            return inner;
        }
        auto name = identifier();
        if (name.empty()) return error(pos_ < s_.size() ? "unexpected \"" + s_.substr(pos_) + "\"" : "unexpected end");
        for (auto [token, kind] : {std::pair{"==", Node::Kind::Equal}, std::pair{"!=", Node::Kind::NotEqual}}) {
            if (eat(token)) {
                auto value = identifier();
                if (value.empty()) return error("missing value after \"" + std::string(token) + "\"");
                return std::make_shared<Node>(Node{kind, name, value, nullptr, nullptr});
            }
        }
        return std::make_shared<Node>(Node{Node::Kind::Identifier, name, {}, nullptr, nullptr});
    }
    std::string identifier() {
        skip();
        const std::size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' || s_[pos_] == '-' ||
                                    s_[pos_] == ':' || s_[pos_] == '.'))
            ++pos_;
        return s_.substr(start, pos_ - start);
    }

    // A reference, so the source string must outlive the parser.
    const std::string& s_;
    std::size_t pos_ = 0;
};

// Looks only at the contexts in [begin, end); an empty slice holds no identifier, but satisfies a
// negation.
bool eval_node(const Node& n, const std::vector<KeyContext>& stack, std::size_t begin, std::size_t end) {
    switch (n.kind) {
    case Node::Kind::Identifier:
        for (std::size_t i = begin; i < end; ++i)
            if (stack[i].has(n.left)) return true;
        return false;
    case Node::Kind::Equal:
    case Node::Kind::NotEqual: {
        // Any context in the slice may supply the match. With mode=full outside and mode=small
        // inside, "mode == full" holds and "mode != full" does not; a key set nowhere counts as
        // not equal.
        bool equal = false;
        for (std::size_t i = begin; i < end; ++i) {
            auto it = stack[i].values.find(n.left);
            if (it != stack[i].values.end() && it->second == n.right) equal = true;
        }
        return n.kind == Node::Kind::Equal ? equal : !equal;
    }
    case Node::Kind::Not: return !eval_node(*n.a, stack, begin, end);
    case Node::Kind::And: return eval_node(*n.a, stack, begin, end) && eval_node(*n.b, stack, begin, end);
    case Node::Kind::Or: return eval_node(*n.a, stack, begin, end) || eval_node(*n.b, stack, begin, end);
    case Node::Kind::Child:
        // Each side gets at least one context. For Pane, Tab, Editor, "Pane > Editor" holds at
        // split 1: Pane lies in [0, 1) and Editor in [1, 3). One context carrying both names is
        // not enough.
        for (std::size_t split = begin + 1; split < end; ++split)
            if (eval_node(*n.a, stack, begin, split) && eval_node(*n.b, stack, split, end)) return true;
        return false;
    }
    return false;
}

}  // namespace

KeyContext KeyContext::parse(const std::string& source) {
    KeyContext out;
    std::istringstream words(source);
    std::string word;
    // Words are split at blanks, so a pair must be written without any. Only the first "=" divides
    // it, and a repeated key keeps its last value.
    while (words >> word) {
        const auto eq = word.find('=');
        if (eq == std::string::npos) out.identifiers.push_back(word);
        else out.values[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return out;
}

bool KeyContext::has(const std::string& identifier) const {
    return std::find(identifiers.begin(), identifiers.end(), identifier) != identifiers.end();
}

std::expected<KeyContextPredicate, std::string> KeyContextPredicate::parse(const std::string& source) {
    auto root = Parser(source).parse();
    if (!root) return std::unexpected(root.error());
    KeyContextPredicate out;
    out.root_ = *root;
    return out;
}

bool KeyContextPredicate::eval(const std::vector<KeyContext>& stack) const {
    // A default-constructed predicate has no root and never holds.
    return root_ && eval_node(*root_, stack, 0, stack.size());
}

std::size_t KeyContextPredicate::depth(const std::vector<KeyContext>& stack) const {
    // Starts at 0 because "!TextInput" already holds with no context. The result does not show
    // that the whole stack matches: "MailApp && !TextInput" on MailApp, TextInput gives 1 although
    // eval is false, and a predicate that holds nowhere gives the full size.
    for (std::size_t d = 0; d <= stack.size(); ++d)
        if (root_ && eval_node(*root_, stack, 0, d)) return d;
    return stack.size();
}

}  // namespace qui
