// Reading the outbox's records from their stored text with the shared strict
// record reader, but narrower: a record must be written as an object (never
// as the array form the reader otherwise accepts) and a kind as its name in a
// string (never as a one-key object).
#pragma once

#include "core/error.h"
#include "models/json_reader.h"

#include <string_view>
#include <utility>

namespace quillery::json_form {

template <class V>
Read<void> read_strict_text(TextSource& source, V& out) {
    if constexpr (is_optional<V>::value) {
        if (source.peek_after_space() == 'n') return read_text(source, out);
        typename V::value_type inner{};
        if (auto read = read_strict_text(source, inner); !read) return read;
        out = std::move(inner);
        return {};
    } else if constexpr (is_vector<V>::value) {
        auto next = source.peek_after_space();
        if (!next) return read_fail(source.error_at_next("EOF while parsing a value"));
        if (*next != '[') return read_fail(source.invalid_type_ahead("a sequence"));
        source.eat();
        if (auto entered = source.enter(); !entered) return entered;
        V list;
        Read<void> read = [&]() -> Read<void> {
            bool first = true;
            for (;;) {
                auto more = source.next_element(first);
                if (!more) return read_fail(more.error());
                if (!*more) return {};
                typename V::value_type item{};
                if (auto item_read = read_strict_text(source, item); !item_read) return item_read;
                list.push_back(std::move(item));
            }
        }();
        source.leave();
        auto closed = source.end_array();
        if (!read) return read_fail(source.located(read.error()));
        if (!closed) return closed;
        out = std::move(list);
        return {};
    } else if constexpr (Enumeration<V>) {
        if (source.peek_after_space() != '"') return read_fail(source.invalid_type_ahead("variant identifier"));
        return read_text(source, out);
    } else if constexpr (Record<V>) {
        if (source.peek_after_space() != '{') return read_fail(source.invalid_type_ahead(struct_expectation<V>()));
        return read_text(source, out);
    } else {
        return read_text(source, out);
    }
}

// A field read by read_strict_text; written and read from trees as `field` does.
template <auto Member>
constexpr Field<typename MemberOf<decltype(Member)>::record> strict_field(std::string_view key,
                                                                           Presence presence = Presence::required) {
    using C = typename MemberOf<decltype(Member)>::record;
    auto plain = field<Member>(key, presence);
    plain.from_text = [](TextSource& source, C& record) { return read_strict_text(source, record.*Member); };
    return plain;
}

// Exactly one value in the text, blanks around it allowed.
template <class V>
Result<V> read_strict_value_text(std::string_view text) {
    TextSource source(text);
    V out{};
    auto read = read_strict_text(source, out);
    if (read) read = source.finish();
    if (!read) return fail(read.error().to_error());
    return out;
}

}  // namespace quillery::json_form
