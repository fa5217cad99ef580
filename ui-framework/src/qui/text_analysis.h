// A text cut into the pieces its lines are broken from (text_lines.h):
// independent of fonts and widths, so that it can be made on any thread.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qui {

// The pieces of a text, independent of fonts and widths: made once per text,
// on any thread.
class TextAnalysis {
public:
    enum class End : std::uint8_t {
        Soft,  // a line may break after the piece
        Cut,   // the piece was cut short inside a stretch without breaks
        Hard,  // the piece ends with a line separator
    };
    struct Piece {
        int end = 0;
        End kind = End::Soft;
        // Holds characters whose width depends on their neighbours (joined
        // or reordered scripts): measured by shaping the piece.
        bool shaped = false;
    };
    // Pieces hold at most this many UTF-16 units, one cluster aside.
    static constexpr int kMaxPiece = 64;
    // Marks past this many on one base character are neither measured nor
    // drawn (the stream-safe form of Unicode allows 30 in a row).
    static constexpr int kMaxMarks = 30;

    // `text` as drawn: line feeds become line separators.
    static std::shared_ptr<const TextAnalysis> of(QString text);

    const QString& text() const { return text_; }
    const std::vector<Piece>& pieces() const { return pieces_; }
    int piece_start(std::size_t piece) const { return piece == 0 ? 0 : pieces_[piece - 1].end; }
    // [start, end) stretches of marks that are not drawn, in order.
    const std::vector<std::pair<int, int>>& hidden_marks() const { return hidden_marks_; }
    bool is_hidden(int index) const;
    // The units of [from, to) that are drawn.
    int drawn_units(int from, int to) const;

private:
    QString text_;
    std::vector<Piece> pieces_;
    std::vector<std::pair<int, int>> hidden_marks_;
};

// The analysis of a text, kept for the texts drawn lately.
std::shared_ptr<const TextAnalysis> cached_analysis(const QString& text);

// Whether a text is laid out in measured lines rather than shaped whole:
// long texts, and texts with a stretch that Qt would break or shape in more
// than linear time (long without a break opportunity, or a pile of marks).
bool needs_measured_lines(const QString& text);

}  // namespace qui
