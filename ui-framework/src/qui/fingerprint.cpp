/*
 * Breaks text, colours, lengths and text styles down into numbers and enums, mixed into the
 * running hash in a fixed order.
 */
#include "qui/fingerprint.h"

#include <QHashFunctions>

namespace qui {

Fingerprint& Fingerprint::add(const QString& text) { return add(text.size()).add(qHash(text)); }

Fingerprint& Fingerprint::add(const Hsla& c) { return add(c.h).add(c.s).add(c.l).add(c.a); }

Fingerprint& Fingerprint::add(const Length& length) { return add(length.kind).add(length.value); }

// The flag goes in first, so a factor of 2 and a non-factor 2 feed different input.
Fingerprint& Fingerprint::add(const LineHeight& h) { return add(h.is_factor()).add(h.value()); }

// A field left out here could change without the digest showing it.
Fingerprint& Fingerprint::add(const TextStyle& s) {
    add(s.color).add(s.font_family).add(s.font_size).add(s.font_weight).add(s.italic).add(s.underline);
    add(s.strikethrough).add(s.background).add(s.line_height).add(s.white_space).add(s.overflow);
    return add(s.line_clamp).add(s.align);
}

Fingerprint& Fingerprint::add(const ResolvedTextStyle& s) {
    add(s.color).add(s.font_family).add(s.font_size).add(s.font_weight).add(s.italic).add(s.underline);
    add(s.strikethrough).add(s.background).add(s.line_height).add(s.white_space).add(s.overflow);
    return add(s.line_clamp).add(s.align);
}

}  // namespace qui
