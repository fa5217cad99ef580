#pragma once

#include <expected>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qui {

// One entry of the key-context stack: identifiers ("MailApp") and
// key=value pairs ("mode=full"), written "TextInput mode=full".
struct KeyContext {
    std::vector<std::string> identifiers;
    std::map<std::string, std::string> values;

    static KeyContext parse(const std::string& source);
    bool has(const std::string& identifier) const;
};

// A predicate over the context stack, as bindings write it:
// "MailApp && !TextInput", "Editor || Sheet", "mode == full", "Pane > Editor".
// An identifier holds when any context on the stack has it; "A > B" holds when
// a context with B lies (anywhere) inside a context with A.
class KeyContextPredicate {
public:
    static std::expected<KeyContextPredicate, std::string> parse(const std::string& source);
    bool eval(const std::vector<KeyContext>& stack) const;
    // The shallowest stack depth at which the predicate already holds: bindings
    // that need deeper contexts win over those satisfied near the root.
    std::size_t depth(const std::vector<KeyContext>& stack) const;

    struct Node;

private:
    std::shared_ptr<const Node> root_;
};

}  // namespace qui
