/*
 * Draws the summary of the open message and drives its reveal while doing so. render_summary_panel
 * moves the shown text forward, asks for another frame while something still changes, and then
 * builds the header and the body from that state. The body shows an error first, else the streamed
 * text, else a waiting line. The advance has to come before the body, which reads the prefix and
 * the chunks it leaves behind.
 */
#include "reader/summary_panel.h"

#include "i18n/qt_text.h"
#include "reader/reader_state.h"
#include "core/unicode.h"
#include "i18n/translator.h"
#include "mail_html/siphash.h"
#include "qui/div.h"
#include "qui/animation.h"
#include "qui/text.h"
#include "qui/window.h"
#include "reader/reader_actions.h"
#include "reader/reader_widgets.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/icons.h"
#include "ui/motion.h"

namespace quillery {

namespace {

// At rest the mark has the accent colour; while generating, its colour is set anew before layout
// from the progress of a 3.6 s linear animation.
qui::AnyElement sparkle(bool generating, const Theme& theme) {
    qui::Icon mark = icon("text.sparkle", 13, theme.accent);
    if (generating)
        mark.add_before_layout([](qui::Element& e, qui::Window& window) {
            const auto loop = static_cast<float>(
                qui::animation_progress(window, "summary-working", {std::chrono::milliseconds(3600), qui::linear, true}));
            e.style().text.color = ai_glow_color(loop);
        });
    return qui::into_element(qui::div().size(16).flex().items_center().justify_center().child(std::move(mark)));
}

qui::Div header_row(Shell& shell, ReaderPaneState& reader, const ReaderSummary& summary, bool present) {
    const Theme& theme = current_theme();
    // The last child is an empty box that takes the free width, which pushes the buttons to the
    // far end of the row.
    qui::Div row = qui::div()
                       .flex()
                       .flex_row()
                       .items_center()
                       .gap(6)
                       .child(sparkle(summary.generating, theme))
                       .child(qui::text(q(tr("Riassunto"))).font_weight(480).text_color(theme.text))
                       .child(qui::text(q(tr("· sul computer"))).text_size(13).text_color(theme.text_muted))
                       .child(qui::div().flex_1());
    if (present) {
        Button copy("summary-copy", ButtonVariant::Ghost, ButtonSize::Small);
        copy.icon = "doc.on.doc";
        copy.label = q(tr("Copia"));
        // Copies the whole formatted text, not just the shown part, since the reveal may still be
        // running after the generation has ended.
        copy.handler = copy_summary_handler(shell, summary.display.text);
        std::move(row).child(std::move(copy));
    }
    // The negative margin makes the button take up 4 less on each side than its own size, so it
    // adds less to the height of the row.
    return std::move(row).child(
        qui::div().m(-4).child(IconButton{close_summary_handler(shell, reader), q(tr("Chiudi")), "xmark", "summary-close", 30, 14}));
}

qui::AnyElement panel_body(Shell& shell, const ReaderSummary& summary, StreamClock::time_point now) {
    const Theme& theme = current_theme();
    // Checked first, so an error after some tokens replaces the partial text.
    if (summary.error) return qui::into_element(qui::text(q(*summary.error)).text_color(theme.danger));
    // Tests the target rather than the shown part: the waiting line goes as soon as there is text,
    // even if no character is revealed yet.
    if (!unicode::is_blank(summary.display.text)) {
        const QString shown = q(revealed_text(summary.display));
        // The runs must come from the same state as `shown`, because their lengths are counted
        // along it. Once the glow is over there are no runs and the text colour below applies to
        // everything.
        return qui::into_element(qui::styled_text(shown, streamed_text_runs(summary.display, theme, now))
                                     .line_height(qui::LineHeight::factor(1.5))
                                     .text_color(theme.text));
    }
    const bool loading_model = std::holds_alternative<install_status::Starting>(shell.local_model_state().install_status);
    return ui::motion::breathing_text(
        qui::text(q(tr(loading_model ? "Preparo il modello…" : "Sto leggendo…"))).text_color(theme.text_secondary),
        "summary-reading");
}

// Gives the same id for a message at every frame, so the entrance animation keeps its identity
// across redraws. The added byte 0xFF never occurs in valid UTF-8 and so marks the end of the
// message id.
std::string panel_animation_id(const std::string& message_id) {
    std::string bytes = message_id;
    bytes.push_back(static_cast<char>(0xFF));
    return "summary-panel-" + std::to_string(siphash13(bytes, 0, 0));
}

}  // namespace

qui::AnyElement render_summary_panel(Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                     qui::Window& window) {
    if (!reader.summary || reader.summary->message_id != message.id) return nullptr;
    // Not const, because drawing changes it: the reveal advances here. In the call below the text
    // equals the target, so only the part for `reveal_all` acts.
    ReaderSummary& summary = *reader.summary;
    // With motion switched off the answer shows whole at once.
    if (ui::motion::motion_switched_off()) set_streamed_text(summary.display, summary.display.text, true);
    // One time serves both the advance and the body, so a chunk revealed in this frame has age 0
    // when its colours are computed.
    const StreamClock::time_point now = StreamClock::now();
    // Frames are requested only while text is hidden or glowing, so a settled summary asks for
    // none here.
    if (advance_streamed_text(summary.display, now)) window.request_animation_frame();
    const Theme& theme = current_theme();
    // Copying waits for the end of the generation, even though part of the text is already visible
    // by then.
    const bool present = !summary.error && !summary.generating && !unicode::is_blank(summary.display.text);
    qui::AnyElement panel = qui::into_element(qui::div()
                                                  .id("summary-panel")
                                                  .flex()
                                                  .flex_col()
                                                  .gap(12)
                                                  .p(16)
                                                  .rounded(16)
                                                  .bg(theme.surface_subtle)
                                                  .border(1)
                                                  .border_color(theme.border)
                                                  .text_size(14)
                                                  .child(header_row(shell, reader, summary, present))
                                                  .child(panel_body(shell, summary, now)));
    panel = ai_glow_frame("summary-" + message.id, summary.generating, 16, std::move(panel));
    // Wrapped around the glow frame so that both enter together; the outer padding added next
    // stays outside the animation.
    panel = entrance_animation(std::move(panel), panel_animation_id(message.id), 6, std::chrono::milliseconds(230));
    return qui::into_element(qui::div().flex().flex_col().flex_shrink_0().px(24).pb(16).child(std::move(panel)));
}

}  // namespace quillery
