// Where the keyboard focus goes inside a composer, and the request a
// mailto: link makes.
#include "composer/composer_window.h"

#include "qui/window.h"

#include <QString>


namespace quillery {

namespace {

// Returns -1 for anything but a hexadecimal digit, which form_decoded uses to tell a real escape
// from a bare percent sign.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A form value: "+" is a blank, percent escapes are bytes; invalid UTF-8 is replaced.
std::string form_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // An escape counts only with two hex digits after it; otherwise the percent sign stays
            // as text. So "a%20b%4" becomes "a b%4".
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    // UTF-8 is checked after the loop, since one character may span several escapes: "%C3%A8" is
    // two bytes but a single letter.
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size())).toStdString();
}

std::string ascii_lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

ComposerRequest parse_mailto(std::string_view link) {
    ComposerRequest request;
    // The first seven characters are dropped as the "mailto:" prefix without being compared, so
    // the caller must pass a link of that scheme. A shorter text gives an empty request.
    if (link.size() < 7) return request;
    const std::string_view rest = link.substr(7);
    const std::size_t question = rest.find('?');
    const std::string address = form_decoded(rest.substr(0, question));
    if (!address.empty()) request.to = address;
    std::string_view query = question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        // Pairs are split before they are decoded, so an escaped ampersand stays inside its value.
        // "mailto:ann?to=bob&subject=A%26B" gives To "ann, bob" and the subject "A&B". A repeated
        // subject or body keeps the last value.
        const std::string_view pair = query.substr(0, amp);
        const std::size_t eq = pair.find('=');
        const std::string name = ascii_lowered(form_decoded(pair.substr(0, eq)));
        const std::string value = eq == std::string_view::npos ? "" : form_decoded(pair.substr(eq + 1));
        if (name == "to") request.to = request.to ? *request.to + ", " + value : value;
        else if (name == "subject") request.subject = value;
        else if (name == "body") request.body = value;
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return request;
}

void focus_composer_body(Composer& composer, qui::Window& window) { composer.body->focus_handle.focus(window); }

// Hidden Cc and Bcc fields are left out so that Tab cannot land on them. The order of the pushes
// is the order of the walk.
FieldRing composer_field_ring(const Composer& composer) {
    FieldRing ring{{composer.to->input->focus_handle}, {}};
    if (composer.show_cc) {
        ring.fields.push_back(composer.cc->input->focus_handle);
        ring.fields.push_back(composer.bcc->input->focus_handle);
    }
    ring.fields.push_back(composer.subject->focus_handle);
    ring.fields.push_back(composer.body->focus_handle);
    return ring;
}

namespace {

// The focused address field holding typed text, which Tab turns into chips.
RecipientField* field_with_typed_text(const Composer& composer, const qui::Window& window) {
    for (const RecipientFieldHandle& field : {composer.to, composer.cc, composer.bcc})
        if (recipient_input_focused(*field, window) && !field->typed_recipient_text().empty()) return field.get();
    return nullptr;
}

}  // namespace

void focus_next_composer_field(Composer& composer, int step, qui::Window& window) {
    // The first Tab after typing only turns the text into chips and leaves the focus where it is;
    // the next one moves on.
    if (RecipientField* typed = field_with_typed_text(composer, window)) {
        typed->commit_recipients();
        composer.notify();
        return;
    }
    const std::vector<qui::FocusHandle> ring = composer_field_ring(composer).fields;
    const auto n = static_cast<int>(ring.size());
    int target = 0;
    for (int i = 0; i < n; ++i) {
        if (ring[static_cast<std::size_t>(i)].is_focused(window)) {
            // The remainder of a negative number is negative in C++, so n is added before the
            // second one. With To, subject and body, Shift+Tab from To gives (-1 + 3) % 3 = 2, the
            // body. When none of the fields is focused, target stays 0 and To gets the focus.
            target = ((i + step) % n + n) % n;
            break;
        }
    }
    ring[static_cast<std::size_t>(target)].focus(window);
    composer.notify();
}

void tab_in_composer(Composer& composer, int step, qui::Window& window) {
    // Typed recipients are checked first, because leaving the ring would skip the commit that
    // focus_next_composer_field makes.
    if (!field_with_typed_text(composer, window) && tab_past_field_ring(composer_field_ring(composer), step, window)) {
        composer.notify();
        return;
    }
    focus_next_composer_field(composer, step, window);
}

}  // namespace quillery
