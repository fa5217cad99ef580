/*
 * Turns the program's arguments into a DemoOptions value, and prints errors and reads the HTML
 * fixture for the same start-up path. parse_command_line walks the arguments once, hands view
 * names to apply_demo_view and sizes to parse_size, and stops at the first error. It does not know
 * --help, so asks_for_help has to be consulted before it. The fixture's path is only stored while
 * parsing; read_html_fixture opens the file later and checks its size and encoding.
 */
#include "app/command_line.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

namespace quillery {

namespace {

// 2,097,152 bytes; a file of exactly this size is still accepted.
constexpr std::size_t kFixtureLimit = 2 * 1024 * 1024;

// The plain function pointer means that an entry's lambda cannot capture anything: whatever a view
// needs has to be written into its body.
struct ViewEntry {
    std::string_view value;
    void (*apply)(DemoOptions&);
};

void inbox(DemoOptions& o) { o.start_section = Section::inbox(); }
void home(DemoOptions& o) { o.start_section = Section::home(); }
void home_with(DemoOptions& o, SheetKind::Kind sheet) {
    home(o);
    o.start_sheet = SheetKind::of(sheet);
}
// Takes a finished SheetKind, unlike home_with, so that sheets built by their own factory, such as
// new_label, can be passed too.
void inbox_with(DemoOptions& o, SheetKind sheet) {
    inbox(o);
    o.start_sheet = std::move(sheet);
}
// The view's own name is stored in access_demo, over the home section.
void access(DemoOptions& o, std::string_view value) {
    home(o);
    o.access_demo = std::string(value);
}

// Built on first use and then shared. Its order is the order plain_demo_view_values reports, so
// moving an entry changes that list. The values are matched whole; forms with a parameter after a
// colon are handled in apply_demo_view.
const std::vector<ViewEntry>& view_table() {
    static const std::vector<ViewEntry> table{
        {"home", home},
        {"inbox", inbox},
        {"awaiting", [](DemoOptions& o) { o.start_section = Section::mailbox(MailboxScope::awaiting_reply()); }},
        {"sent", [](DemoOptions& o) { o.start_section = Section::mailbox(MailboxScope::unified(FolderRole::sent)); }},
        {"todo", [](DemoOptions& o) { o.start_section = Section::tasks(); }},
        {"tasks", [](DemoOptions& o) { o.start_section = Section::tasks(); }},
        {"task", [](DemoOptions& o) { o.start_section = Section::tasks(), o.task_title = ""; }},
        {"newtask", [](DemoOptions& o) { o.start_section = Section::tasks(), o.start_sheet = SheetKind::of(SheetKind::Kind::NewTask); }},
        {"style", [](DemoOptions& o) { o.start_section = Section::of(Section::Kind::Style); }},
        {"agents", [](DemoOptions& o) { o.start_section = Section::of(Section::Kind::Agents); }},
        {"outbox", [](DemoOptions& o) { o.start_section = Section::of(Section::Kind::Outbox); }},
        {"label", [](DemoOptions& o) { o.start_section = Section::with_id(Section::Kind::Label, ""); }},
        {"label-sheet", [](DemoOptions& o) { inbox_with(o, SheetKind::new_label()); }},
        {"compose", [](DemoOptions& o) { inbox(o), o.compose = true; }},
        {"compose-rich", [](DemoOptions& o) { inbox(o), o.compose = true, o.compose_rich = true; }},
        {"compose-ai", [](DemoOptions& o) { inbox(o), o.compose = true, o.compose_ai = true; }},
        {"accounts", [](DemoOptions& o) { home_with(o, SheetKind::Kind::AddAccount); }},
        {"changelog", [](DemoOptions& o) { home_with(o, SheetKind::Kind::Changelog); }},
        {"access-code", [](DemoOptions& o) { access(o, "access-code"); }},
        {"access-link", [](DemoOptions& o) { access(o, "access-link"); }},
        {"access-both", [](DemoOptions& o) { access(o, "access-both"); }},
        {"aisetup", [](DemoOptions& o) { inbox_with(o, SheetKind::of(SheetKind::Kind::AiSetup)); }},
        {"settings", [](DemoOptions& o) { o.start_section = Section::settings(SettingsPage::General); }},
        {"settings-search", [](DemoOptions& o) { o.start_section = Section::settings(SettingsPage::General), o.search = true; }},
        {"search", [](DemoOptions& o) { home(o), o.search = true; }},
        {"bulk", [](DemoOptions& o) { inbox(o), o.bulk = true; }},
        {"inbox-hover", [](DemoOptions& o) { inbox(o), o.inbox_hover = true; }},
        {"filters", [](DemoOptions& o) { inbox(o), o.filter_demo = FilterDemo::Editor; }},
        {"filter-saved", [](DemoOptions& o) { inbox(o), o.filter_demo = FilterDemo::Saved; }},
    };
    return table;
}

// The standard integer parser's texts for an unsigned 16-bit number.
Result<std::uint16_t> parse_u16(std::string_view text) {
    // One leading plus is allowed: "+900" gives 900, while "++900" fails on the second plus and
    // "-1" on the minus, both as an invalid digit.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return fail("cannot parse integer from empty string");
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return fail("invalid digit found in string");
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit, so the 32-bit value cannot overflow: it enters a step at 65535
        // at most and leaves it at 655359 at most. For "65536" the last step makes 6553 * 10 + 6 =
        // 65536, which is refused.
        if (value > 65535) return fail("number too large to fit in target type");
    }
    return static_cast<std::uint16_t>(value);
}

Result<void> parse_size(std::string_view value, DemoOptions& options) {
    // Splits at the first lowercase x. "1440x900" gives 1440 and 900; in "1440x900x2" the height
    // text is "900x2" and fails as an invalid digit.
    const std::size_t x = value.find('x');
    if (x == std::string_view::npos) return fail("Usa WIDTHxHEIGHT");
    auto width = parse_u16(value.substr(0, x));
    if (!width) return fail(width.error());
    auto height = parse_u16(value.substr(x + 1));
    if (!height) return fail(height.error());
    // The minimum itself is accepted. The options are written only after both numbers have passed,
    // so a refused size leaves the earlier ones in place.
    if (*width < 1080 || *height < 640) return fail("Dimensione minima: 1080x640");
    options.window_width = *width;
    options.window_height = *height;
    return {};
}

// Decodes each character by hand: the lead byte gives the number of following bytes and the
// smallest code point allowed at that length. For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC,
// which is above the minimum of 0x800 and so valid. Empty text is valid.
bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t min = 0, cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            // A continuation byte in the lead position, or a byte from F8 up, cannot start a
            // character.
            return false;
        }
        // i + extra is the index of the last byte needed, so a character cut off at the end of the
        // text is refused before anything is read past it.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Refuses overlong forms, values beyond Unicode and surrogates: C0 80 decodes to 0, below
        // the two-byte minimum of 0x80, and ED A0 80 decodes to 0xD800.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

const std::string& usage_text() {
    static const std::string text =
        "Quillery: [--demo] [--demo-theme light|dark|system] [--demo-language it|en|…] [--demo-view "
        "home|inbox|awaiting|sent|todo|newtask|task[:<titolo>]|style|agents|compose|accounts|changelog|access-code|"
        "access-link|access-both|label|label-sheet|aisetup|settings-search|signature[:none|text|html|builder|details]|"
        "settings|settings:<section>] [--demo-message <oggetto>] [--demo-html <file>] [--demo-summary] [--demo-size "
        "WIDTHxHEIGHT]";
    return text;
}

bool asks_for_help(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg == "--help") return true;
    return false;
}

std::vector<std::string_view> plain_demo_view_values() {
    std::vector<std::string_view> values;
    for (const ViewEntry& entry : view_table()) values.push_back(entry.value);
    return values;
}

// Whole names are tried first, then the forms with a parameter. An unknown value leaves the
// options untouched.
bool apply_demo_view(std::string_view value, DemoOptions& options) {
    for (const ViewEntry& entry : view_table()) {
        if (entry.value != value) continue;
        entry.apply(options);
        return true;
    }
    const std::size_t colon = value.find(':');
    // Without a colon, substr takes the whole value, so "signature" and "signature:html" both
    // match here. Only the second sets signature_view, to "html".
    if (value.substr(0, colon) == "signature") {
        home(options);
        options.start_sheet = SheetKind::with_id(SheetKind::Kind::Signature, "demo-studio");
        if (colon != std::string_view::npos) options.signature_view = std::string(value.substr(colon + 1));
        return true;
    }
    if (value.starts_with("settings:")) {
        // An unknown settings page falls through to the final false, so the caller reports it like
        // any other unknown view.
        if (auto page = settings_page_from_name(value.substr(9))) {
            options.start_section = Section::settings(*page);
            return true;
        }
    }
    if (value.starts_with("task:")) {
        options.start_section = Section::tasks();
        // Everything after the first colon is the title, further colons included: "task:a:b" gives
        // "a:b".
        options.task_title = std::string(value.substr(5));
        return true;
    }
    return false;
}

Result<DemoOptions> parse_command_line(const std::vector<std::string>& args) {
    DemoOptions options;
    bool demo_option = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        // Moves i onto the value, so the loop does not read it again as an option. Call it once
        // per option and only when has_value is true, or it reads past the end. The value is taken
        // as it stands: in "--demo-language --demo" the second word becomes the language, and
        // parsing then fails because demo mode was never switched on.
        auto value = [&]() -> const std::string& { return args[++i]; };
        if (arg == "--demo") {
            options.demo = true;
            continue;
        }
        demo_option = true;
        if (arg == "--demo-theme") {
            // A missing theme becomes an empty text and gets the same error as an unknown one.
            const std::string theme = has_value ? value() : "";
            if (theme == "light") options.theme_override = 1;
            else if (theme == "dark") options.theme_override = 2;
            else if (theme == "system") options.theme_override = 0;
            else return fail("Tema demo non valido");
        } else if (arg == "--demo-language") {
            if (!has_value) return fail("Lingua mancante");
            options.language_override = value();
        } else if (arg == "--demo-view") {
            if (!has_value) return fail("Vista mancante");
            const std::string& view = value();
            if (!apply_demo_view(view, options)) return fail("Vista demo non valida: " + view);
        } else if (arg == "--demo-message") {
            if (!has_value) return fail("Oggetto mancante");
            options.message_subject = value();
        } else if (arg == "--demo-html") {
            if (!has_value) return fail("File HTML demo mancante");
            options.html_fixture = std::filesystem::path(value());
            // The fixture also sets the subject and the section, and the last option wins: a
            // --demo-message placed after --demo-html replaces this subject, one placed before it
            // is lost.
            options.message_subject = "Reader layout fixture";
            options.start_section = Section::inbox();
        } else if (arg == "--demo-summary") {
            options.summary = true;
        } else if (arg == "--demo-size") {
            if (!has_value) return fail("Dimensioni demo mancanti");
            if (auto parsed = parse_size(value(), options); !parsed) return fail(parsed.error());
        } else if (arg == "--demo-ai-request") {
            if (!has_value) return fail("Richiesta mancante");
            options.ai_request = value();
        } else {
            return fail("Argomento non riconosciuto: " + arg);
        }
    }
    // Tested after the loop, so --demo may stand anywhere among the arguments.
    if (demo_option && !options.demo) return fail("Le opzioni demo richiedono --demo");
    return options;
}

std::string error_report(const Error& error) {
    std::string out = "Error: " + error.message() + "\n";
    std::vector<const Error*> causes;
    // The pointers borrow from the error's own chain and are used only while the caller's error is
    // alive.
    for (const Error* cause = error.cause(); cause; cause = cause->cause()) causes.push_back(cause);
    if (causes.empty()) return out;
    out += "\nCaused by:\n";
    for (std::size_t i = 0; i < causes.size(); ++i) {
        out += "    ";
        // A single cause is printed without a number; several are numbered from 0, as in "    0: "
        // and "    1: ".
        if (causes.size() > 1) out += std::to_string(i) + ": ";
        out += causes[i]->message() + "\n";
    }
    return out;
}

Result<std::string> read_html_fixture(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail(std::strerror(errno));
    // One byte more than the limit is requested, so an oversized file shows itself without being
    // read whole.
    std::string text(kFixtureLimit + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the end and fail bits but not the bad bit, so only a
    // real read error stops here; gcount then gives the true length.
    if (file.bad()) return fail(std::strerror(errno));
    text.resize(static_cast<std::size_t>(file.gcount()));
    // The size first: a cut in the middle of a character must not hide that the file is too large.
    if (text.size() > kFixtureLimit) return fail("Fixture HTML demo troppo grande");
    if (!valid_utf8(text)) return fail("stream did not contain valid UTF-8");
    return text;
}

}  // namespace quillery
