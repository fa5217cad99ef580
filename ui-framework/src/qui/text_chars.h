// What the measured lines of text_lines.h ask of single characters: where
// clusters start, which ones take no width, which scripts need shaping.
#pragma once

#include <QChar>
#include <QString>

namespace qui::text_chars {

// Marks text cut short at the end of its room.
inline constexpr QChar kEllipsis(u'\u2026');

inline char32_t code_point_at(const QString& text, int index) {
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[index + 1]);
    return c.unicode();
}

inline bool is_mark(char32_t c) {
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

inline bool is_separator(QChar c) { return c == QChar::LineSeparator || c == QChar::ParagraphSeparator; }

// Where a line may be cut inside a stretch without break opportunities:
// before a character that starts a new cluster (not a mark, a joined or
// modified character, or the second half of a pair).
inline bool starts_cluster(const QString& text, int index) {
    if (index <= 0 || index >= text.size()) return true;
    if (text[index].isLowSurrogate() && text[index - 1].isHighSurrogate()) return false;
    if (text[index - 1].unicode() == 0x200D) return false;
    const char32_t c = code_point_at(text, index);
    if (c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0x1160 && c <= 0x11FF)) return false;
    return !is_mark(c);
}

// Scripts whose letters join or reorder: a sum of advances says little.
inline bool needs_shaping(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x0DFF) || (c >= 0x0E00 && c <= 0x109F) ||
           (c >= 0x1100 && c <= 0x11FF) || (c >= 0x1700 && c <= 0x1CFF) || (c >= 0xA800 && c <= 0xABFF) ||
           (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE) || (c >= 0x10000 && c < 0x1F000);
}

inline bool is_zero_width(char32_t c) {
    return is_mark(c) || QChar::category(c) == QChar::Other_Format || is_separator(QChar(static_cast<char16_t>(c)));
}

inline bool is_breaking_white_space(QChar c) { return c.isSpace() && c != QChar::Nbsp && c.unicode() != 0x202F && !is_separator(c); }

}  // namespace qui::text_chars
