/*
 * Walks a text once and replaces each printf-like placeholder with the display text of an
 * argument. Arguments are turned into text when a DisplayArg is made, so the conversion letter
 * does not have to match the original type; only "f" with a precision reads the text back as a
 * number. Inserted text is not scanned again, so a percent sign inside an argument stays as it is.
 */
#include "i18n/placeholders.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

namespace quillery {

namespace {

constexpr std::string_view kSpecChars = "0123456789$.";
constexpr std::string_view kLengthLetters = "hlqz";
constexpr std::string_view kConversions = "@disuf";
// Bounds the digits a text can request and keeps the later cast to int in range.
constexpr unsigned kMaxPrecision = 65535;

bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// An unsigned decimal with one optional leading "+"; nullopt when empty,
// not a number or overflowing.
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "1$" is refused and not read as 1.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "%2$@" names argument index 1 and leaves the running counter alone, so in "%2$@ %@" the second
// placeholder still takes index 0. A zero or unreadable number falls back to the first argument.
std::size_t argument_index(std::string_view spec, std::size_t& sequential) {
    const auto dollar = spec.find('$');
    if (dollar == std::string_view::npos) return sequential++;
    const auto number = parse_unsigned(spec.substr(0, dollar));
    if (!number || *number == 0) return 0;
    return static_cast<std::size_t>(*number - 1);
}

// Spec ".2" with "3.14159" gives "3.14". Without a readable precision, as in plain "%f", or when
// the argument is not entirely a number, its text is returned unchanged.
std::string render_fixed(std::string_view spec, const std::string& display) {
    const auto dot = spec.rfind('.');
    const std::string_view precision_text = dot == std::string_view::npos ? spec : spec.substr(dot + 1);
    const auto precision = parse_unsigned(precision_text);
    if (!precision || *precision > kMaxPrecision) return display;
    double value = 0;
    const char* last = display.data() + display.size();
    const auto [end, ec] = std::from_chars(display.data(), last, value);
    if (ec != std::errc() || end != last) return display;
    return fmt::format("{:.{}f}", value, static_cast<int>(*precision));
}

}  // namespace

// fmt writes the shortest text that reads back as the same value, so 0.1 stays "0.1" and
// render_fixed loses nothing by parsing it.
DisplayArg::DisplayArg(double value) : text_(fmt::format("{}", value)) {}

std::string format_placeholders(std::string_view text, const std::vector<DisplayArg>& args) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t sequential = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        // A percent sign that ends the text is kept as a literal.
        if (i == text.size()) {
            out += '%';
            break;
        }
        if (text[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const std::size_t spec_begin = i;
        while (i < text.size() && is_one_of(text[i], kSpecChars)) ++i;
        // Holds the digits, "$" and "." only; the length letters skipped next have no effect on
        // the result, so "%lld" and "%d" behave alike.
        const std::string_view spec = text.substr(spec_begin, i - spec_begin);
        while (i < text.size() && is_one_of(text[i], kLengthLetters)) ++i;
        if (i == text.size()) {
            out += '%';
            out += spec;
            break;
        }
        const char conversion = text[i++];
        if (!is_one_of(conversion, kConversions)) {
            out += '%';
            out += spec;
            out += conversion;
            continue;
        }
        const std::size_t index = argument_index(spec, sequential);
        // The placeholder vanishes from the output, but a sequential one has still used up its
        // number.
        if (index >= args.size()) continue;
        const std::string& display = args[index].text();
        out += conversion == 'f' ? render_fixed(spec, display) : display;
    }
    return out;
}

}  // namespace quillery
