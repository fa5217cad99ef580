/*
 * Reads and writes the flags of a SpanFormat by MarkKind through one template, so the getter and
 * the setter agree on which bool each kind means.
 */
#include "rich/span_format.h"

namespace quillery {

namespace {

// For a const and a mutable format alike.
template <class Format>
auto& flag_field(Format& format, MarkKind kind) {
    switch (kind) {
        case MarkKind::Bold: return format.bold;
        case MarkKind::Italic: return format.italic;
        case MarkKind::Underline: return format.underline;
        case MarkKind::Strike: break;
    }
    // Strike leaves the switch to end here, so the function returns a reference on every path.
    return format.strike;
}

}  // namespace

bool SpanFormat::flag(MarkKind kind) const { return flag_field(*this, kind); }

void SpanFormat::set_flag(MarkKind kind, bool value) { flag_field(*this, kind) = value; }

bool SpanFormat::has_flag() const { return bold || italic || underline || strike; }

}  // namespace quillery
