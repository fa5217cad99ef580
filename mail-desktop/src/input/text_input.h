// The editable text model behind every form field, search field and the
// composer: UTF-8 content with a selection, undo and redo, an input-method
// composition range, and the events owners subscribe to. Offsets are UTF-8
// byte offsets on grapheme cluster boundaries; UTF-16 appears only at the
// input method, through the conversions below.
#pragma once

#include "input/shaped_line_cache.h"
#include "qui/entity.h"
#include "qui/focus.h"
#include "qui/text_layout.h"
#include "rich/rich_text.h"

#include <QPointF>
#include <QRectF>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qui {
struct TextRange;
}

namespace quillery {

// What an input tells its subscribers; the numbers are fixed.
enum class InputEvent : std::uint8_t { Changed = 0, Submit = 1, Escape = 2, Up = 3, Down = 4, BackspaceAtStart = 5 };

// A byte range of the content, start <= end.
struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool empty() const { return start == end; }
    std::size_t length() const { return end - start; }
    bool operator==(const ByteRange&) const = default;
};

// One logical line (text between two line breaks) as the element last laid it
// out. `text` is the line's display text (bullets in a masked input).
struct LaidOutLine {
    std::string text;
    qui::ShapedText shaped;
    // Visual rows: wrap boundaries + 1.
    std::size_t rows = 1;
    double width = 0;

    std::size_t length() const { return text.size(); }
    // Caret position before byte `offset` of the line: x, and y = row × line height.
    QPointF position_for_offset(std::size_t offset) const;
    // The byte offset of the line closest to a point relative to the line's origin.
    std::size_t offset_for_point(QPointF point) const;
};

struct ClickRecord {
    std::chrono::steady_clock::time_point at;
    std::size_t offset = 0;
};

struct TextInputOptions {
    std::string placeholder = {};
    unsigned rows = 1;
    bool multiline = false;
    bool masked = false;
    bool rich = false;
    float font_size = 14;
    float line_height = 20;
};

class TextInput : public qui::EntityBase, public qui::EventEmitter<InputEvent> {
public:
    using Clock = std::chrono::steady_clock;

    struct UndoSnapshot {
        std::shared_ptr<const std::string> content;
        ByteRange selection;
        std::optional<RichText> marks;
    };

    static constexpr std::size_t kUndoLimit = 200;
    static constexpr std::chrono::milliseconds kUndoGroupWindow{800};

    explicit TextInput(TextInputOptions options = {});
    ~TextInput() override;

    // --- State. The element writes the layout fields at each layout pass. ---
    std::string placeholder;
    ByteRange selected_range;
    bool selection_reversed = false;
    std::optional<ByteRange> marked_range;
    // Present on a rich input: the runs always cover the whole content.
    std::optional<RichText> marks;
    // The format the next inserted text takes, set by a toggle on a caret.
    std::optional<SpanFormat> typing_format;
    unsigned rows = 1;
    float line_height = 20;
    float font_size = 14;
    bool multiline = false;
    bool masked = false;
    bool read_only = false;
    qui::FocusHandle focus_handle;

    std::vector<LaidOutLine> last_layout;
    // The shaped lines of the recent layouts, reused while their line is unchanged.
    ShapedLineCache shaped_lines;
    std::optional<QRectF> last_bounds;
    float content_height = 20;
    float scroll_x = 0;
    bool is_selecting = false;
    std::optional<ClickRecord> last_click;
    std::optional<QPointF> context_menu_at;

    std::vector<UndoSnapshot> undo_stack;
    std::vector<UndoSnapshot> redo_stack;
    std::optional<Clock::time_point> last_edit_at;

    // The undo grouping reads this clock; tests replace it.
    std::function<Clock::time_point()> clock = [] { return Clock::now(); };

    // --- Queries ---
    const std::string& text() const { return *content_; }
    const std::shared_ptr<const std::string>& content() const { return content_; }
    std::string input_text() const { return *content_; }
    std::size_t caret() const { return selection_reversed ? selected_range.start : selected_range.end; }
    bool is_rich() const { return marks.has_value(); }

    std::size_t grapheme_boundary(std::size_t offset) const;
    std::size_t next_grapheme_boundary(std::size_t offset) const;
    std::size_t previous_grapheme_boundary(std::size_t offset) const;
    std::size_t previous_word_start(std::size_t offset) const;
    std::size_t next_word_end(std::size_t offset) const;
    std::size_t line_start(std::size_t offset) const;
    std::size_t line_end(std::size_t offset) const;

    std::size_t offset_to_utf16(std::size_t offset) const;
    std::size_t offset_from_utf16(std::size_t utf16_offset) const;
    ByteRange range_from_utf16(const qui::TextRange& range) const;
    qui::TextRange range_to_utf16(ByteRange range) const;
    std::optional<qui::TextRange> marked_range_utf16() const;
    qui::TextRange selected_range_utf16() const;

    // Byte offset of `content` under a window point, from the last layout.
    std::size_t index_for_point(QPointF point) const;

    // --- Owner operations ---
    void set_input_text(std::string_view text);
    void set_input_text(const char* text) { set_input_text(std::string_view(text)); }
    void set_input_text(std::string text);
    void set_input_text(std::shared_ptr<const std::string> text);
    void select_range(std::size_t start, std::size_t end);
    void set_input_read_only(bool flag);
    void set_placeholder(std::string text);

    // --- Editing ---
    // The one edit primitive: replaces the given UTF-16 range (else the marked
    // range, else the selection) with text.
    void replace_text(std::optional<qui::TextRange> utf16_range, std::string_view text);
    // An input method's provisional text: replaces `range` without an undo
    // step and without turning line breaks into spaces, marks the new text as
    // being composed (no mark when it is empty) and puts the caret after it.
    // Refused by a read-only input.
    void replace_and_mark(ByteRange range, std::string_view text);
    void move_to(std::size_t offset);
    void select_to(std::size_t offset);

    // --- Action handlers ---
    void left();
    void right();
    void home();
    void end();
    void word_left();
    void word_right();
    void doc_start();
    void doc_end();
    void up();
    void down();
    void select_left();
    void select_right();
    void select_home();
    void select_end();
    void select_word_left();
    void select_word_right();
    void select_all();
    void backspace();
    void delete_forward();
    void delete_word_left();
    void delete_to_line_start();
    void newline();
    void submit();
    void escape();
    void undo();
    void redo();
    void copy();
    void cut();
    void paste();
    void show_character_palette();

    // --- Rich editing (nothing on a plain input unless said otherwise) ---
    // The format the composer's toolbar shows; none for a plain input.
    std::optional<SpanFormat> selection_format() const;
    // The format replace_text gives new text over `range`; none for a plain input.
    std::optional<SpanFormat> insertion_format(ByteRange range) const;
    void toggle_format(MarkKind kind);
    void clear_formatting();
    // Adds, changes or removes (no link) a link; false when nothing was done.
    bool set_input_link(std::optional<std::string_view> link);
    void toggle_list(bool numbered);
    // Loads text with its runs; runs that do not fit are dropped.
    void set_input_rich_text(std::string text, std::optional<RichText> runs);
    // Inserts formatted text at the marked range or the selection, as one undo step.
    void insert_rich_text(std::string_view text, const RichText& runs);
    // The HTML body for a rich input with formats or lists; none otherwise.
    std::optional<std::string> input_html() const;

private:
    // Every public operation runs inside one: the view is notified and the
    // queued events are delivered once, after the outermost operation ended.
    class Operation {
    public:
        explicit Operation(TextInput& input) : input_(input) { ++input_.operation_depth_; }
        ~Operation() {
            if (--input_.operation_depth_ == 0) input_.finish_operation();
        }
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        TextInput& input_;
    };
    struct Segments;

    void emit_later(InputEvent event);
    void mark_changed();
    void finish_operation();
    void replace_content(std::shared_ptr<const std::string> text);
    void replace_range(ByteRange range, std::string_view text);
    void push_undo(std::vector<UndoSnapshot>& stack);
    // A step of its own: snapshot, redo emptied, the typing group ended.
    void push_undo_step();
    void splice(ByteRange range, std::string_view text, const RichText& runs);
    bool continue_list();
    void copy_rich(std::string_view selected);
    bool paste_rich();
    void restore(const UndoSnapshot& snapshot);
    void delete_selection();
    void vertical_move(int direction);
    const Segments& segments() const;
    const std::vector<ByteRange>& words() const;

    std::shared_ptr<const std::string> content_;
    mutable std::unique_ptr<Segments> segments_;
    int operation_depth_ = 0;
    bool notify_pending_ = false;
    std::vector<InputEvent> pending_events_;
};

}  // namespace quillery
