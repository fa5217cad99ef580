#include "i18n/carried_errors.h"

#include "i18n/translator.h"

#include <optional>
#include <vector>

namespace quillery {

namespace {

constexpr std::string_view kJoint = ": ";
// A template needs this many letters of its own to stand for a carried text,
// so that "%@: %@" and the like do not match everything.
constexpr std::size_t kTemplateLetters = 4;

// A catalogue text with sequential placeholders, cut at them: the literal
// texts around the slots, and which slots take a number.
struct CarriedTemplate {
    const std::string* source = nullptr;
    std::vector<std::string> literals;  // one more than the slots
    std::vector<bool> numeric;
    std::size_t literal_size = 0;
};

bool is_letter(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b >= 0x80;
}

// The template of a source text, unless it has no placeholder, a numbered
// one (the carried text says nothing of the order) or too few letters.
std::optional<CarriedTemplate> template_of(const std::string& source) {
    CarriedTemplate made{&source, {""}, {}, 0};
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] != '%') {
            made.literals.back() += source[i];
            continue;
        }
        std::size_t end = i + 1;
        if (end < source.size() && source[end] == '%') {
            made.literals.back() += '%';
            i = end;
            continue;
        }
        while (end < source.size() && (source[end] == 'h' || source[end] == 'l' || source[end] == 'q' || source[end] == 'z'))
            ++end;
        if (end >= source.size() || std::string_view("@dius").find(source[end]) == std::string_view::npos)
            return std::nullopt;
        made.numeric.push_back(source[end] != '@' && source[end] != 's');
        made.literals.emplace_back();
        i = end;
    }
    std::size_t letters = 0;
    for (const std::string& literal : made.literals) {
        made.literal_size += literal.size();
        for (char c : literal) letters += is_letter(c) ? 1 : 0;
    }
    if (made.numeric.empty() || letters < kTemplateLetters) return std::nullopt;
    return made;
}

// The templates of the installed catalogue, made again when another is installed.
const std::vector<CarriedTemplate>& installed_templates(const TranslationCatalog& catalog) {
    static std::uint64_t made_for = 0;
    static std::vector<CarriedTemplate> templates;
    if (made_for != catalog_generation()) {
        templates.clear();
        for (const auto& [source, value] : catalog.entries)
            if (source.find('%') != std::string::npos)
                if (auto made = template_of(source)) templates.push_back(std::move(*made));
        made_for = catalog_generation();
    }
    return templates;
}

bool is_number(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Fills the slots from `slot` on with `rest`, the text after the literal before that slot.
bool fill(const CarriedTemplate& t, std::size_t slot, std::string_view rest, std::vector<std::string_view>& captures) {
    if (slot == t.numeric.size()) return rest.empty();
    const std::string& next = t.literals[slot + 1];
    const auto take = [&](std::size_t length) {
        const std::string_view capture = rest.substr(0, length);
        if (t.numeric[slot] && !is_number(capture)) return false;
        captures.push_back(capture);
        if (fill(t, slot + 1, rest.substr(length + next.size()), captures)) return true;
        captures.pop_back();
        return false;
    };
    // The last slot takes everything up to the closing literal.
    if (slot + 1 == t.numeric.size())
        return rest.size() > next.size() && rest.ends_with(next) && take(rest.size() - next.size());
    for (std::size_t at = rest.find(next, 1); at != std::string_view::npos; at = rest.find(next, at + 1))
        if (take(at)) return true;
    return false;
}

std::optional<std::vector<std::string_view>> captures_of(const CarriedTemplate& t, std::string_view text) {
    if (!text.starts_with(t.literals.front())) return std::nullopt;
    std::vector<std::string_view> captures;
    if (!fill(t, 0, text.substr(t.literals.front().size()), captures)) return std::nullopt;
    return captures;
}

std::vector<std::string_view> pieces_of(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (std::size_t joint = text.find(kJoint); joint != std::string_view::npos; joint = text.find(kJoint)) {
        pieces.push_back(text.substr(0, joint));
        text.remove_prefix(joint + kJoint.size());
    }
    pieces.push_back(text);
    return pieces;
}

// The pieces first..last (inclusive) as they stood in the carried text.
std::string_view span_of(std::string_view carried, const std::vector<std::string_view>& pieces, std::size_t first,
                         std::size_t last) {
    const std::size_t begin = static_cast<std::size_t>(pieces[first].data() - carried.data());
    const std::size_t end = static_cast<std::size_t>(pieces[last].data() - carried.data()) + pieces[last].size();
    return carried.substr(begin, end - begin);
}

// A run of pieces the catalogue knows: the last piece, and how many of its
// characters the catalogue text matched as they stand.
struct KnownRun {
    std::size_t last = 0;
    std::size_t matched = 0;
    const CarriedTemplate* by_template = nullptr;
};

// The known run from `first` that matches the most of the carried text: a
// whole source text, or a template whose slots take what the text carries
// (a folder, a path, a number, a nested error).
std::optional<KnownRun> known_run(const TranslationCatalog& catalog, std::string_view carried,
                                  const std::vector<std::string_view>& pieces, std::size_t first) {
    std::optional<KnownRun> best;
    // Runs are offered longest first; on a tie the shorter one wins, so that
    // a template's last slot does not swallow the causes after it.
    const auto offer = [&](KnownRun run) {
        if (!best || run.matched >= best->matched) best = run;
    };
    for (std::size_t last = pieces.size(); last-- > first;) {
        const std::string_view span = span_of(carried, pieces, first, last);
        if (catalog.entries.contains(std::string(span))) offer({last, span.size(), nullptr});
        for (const CarriedTemplate& t : installed_templates(catalog))
            if ((!best || t.literal_size >= best->matched) && captures_of(t, span)) offer({last, t.literal_size, &t});
    }
    return best;
}

std::string translated(std::string_view carried, bool as_source);

std::string translated_run(const KnownRun& run, std::string_view span) {
    if (!run.by_template) return tr(span);
    const std::optional<std::vector<std::string_view>> captures = captures_of(*run.by_template, span);
    std::vector<DisplayArg> args;
    // A slot took a name, a path, a number or a nested error: only what the
    // catalogue knows of it changes.
    for (std::string_view capture : captures.value_or(std::vector<std::string_view>{}))
        args.emplace_back(translated(capture, false));
    return tr_args(*run.by_template->source, args);
}

// `as_source`: a text with no known piece is a source text the catalogue lacks.
std::string translated(std::string_view carried, bool as_source) {
    const TranslationCatalog* catalog = installed_catalog();
    if (!catalog) return std::string(carried);
    const std::vector<std::string_view> pieces = pieces_of(carried);
    std::string shown;
    bool known = false;
    for (std::size_t first = 0; first < pieces.size();) {
        if (first > 0) shown += kJoint;
        if (const std::optional<KnownRun> run = known_run(*catalog, carried, pieces, first)) {
            shown += translated_run(*run, span_of(carried, pieces, first, run->last));
            known = true;
            first = run->last + 1;
        } else {
            shown += pieces[first++];
        }
    }
    if (known) return shown;
    return as_source ? tr(carried) : std::string(carried);
}

}  // namespace

std::string tr_error(std::string_view carried) { return translated(carried, true); }

std::string tr_error(const Error& error) { return tr_error(error.full()); }

}  // namespace quillery
