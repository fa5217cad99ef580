/*
 * Keeps `reader.summary` in step with the model's run for one message. start_summary installs an
 * empty summary with a new cancel flag, starts the job and passes its events to
 * apply_summary_event, which stores the raw text and gives its formatted form to the display. The
 * flag also identifies the run, so late events of an earlier one find no match.
 */
#include "reader/summary.h"

#include "reader/reader_state.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "prompt/task_prompts.h"
#include "reader/ai_event_pump.h"
#include "reader/ai_source.h"
#include "shell/shell.h"

namespace quillery {

namespace {

// A summary that is complete from the start: shown whole, without glow, and not marked as
// generating.
ReaderSummary finished_summary(const std::string& message_id, std::string text) {
    ReaderSummary summary{message_id, std::move(text), {}, std::nullopt, new_cancel_flag(), false};
    set_streamed_text(summary.display, format_summary_points(summary.text), true);
    return summary;
}

}  // namespace

void use_demo_summary(std::optional<DemoSummary>& preset, ReaderPaneState& reader, const std::string& message_id) {
    if (!preset || preset->message_id != message_id) return;
    // Taken out before the reset, so a second call finds no preset. One meant for another message
    // has already returned above and stays.
    const DemoSummary demo = std::move(*preset);
    preset.reset();
    if (const auto* text = std::get_if<std::string>(&demo.outcome)) {
        reader.summary = finished_summary(message_id, *text);
    } else if (const auto* error = std::get_if<Error>(&demo.outcome)) {
        reader.summary = ReaderSummary{message_id, {}, {}, tr_error(*error), new_cancel_flag(), false};
    }
}

void toggle_summary(ReaderPaneState& reader, Shell& shell, const MailMessage& message) {
    if (reader.summary && reader.summary->message_id == message.id) {
        drop_summary(reader);
        shell.redraw();
        return;
    }
    if (model_ready(shell.local_model_state())) {
        start_summary(reader, shell, message);
        return;
    }
    // Without a ready model nothing is generated here; the message's id is kept as pending and the
    // setup sheet opens.
    shell.local_model_state().pending_summary = message.id;
    shell.open_sheet(SheetKind::of(SheetKind::Kind::AiSetup));
}

void start_summary(ReaderPaneState& reader, Shell& shell, const MailMessage& message) {
    drop_summary(reader);
    const CancelFlag cancel = new_cancel_flag();
    // Must be in place before the job starts, because apply_summary_event ignores events without a
    // matching summary, including the immediate failure below.
    reader.summary = ReaderSummary{message.id, {}, {}, std::nullopt, cancel, true};
    shell.redraw();
    auto receiver = start_ai_job(shell.local_model_state(), summary_request(message, current_language()), cancel);
    if (!receiver) {
        apply_summary_event(reader, message.id, cancel,
                            ai_event::Finished{std::unexpected(receiver.error())});
        return;
    }
    // The id and flag are copied, but the reader is held by address, so it must outlive the
    // events.
    pump_ai_events(shell, std::move(*receiver), [id = message.id, cancel, reader = &reader](Shell&, const AiEvent& event) {
        apply_summary_event(*reader, id, cancel, event);
    });
}

void apply_summary_event(ReaderPaneState& reader, const std::string& message_id, const CancelFlag& cancel,
                         const AiEvent& event) {
    // The id alone is not enough: closing a summary and starting again on the same message gives
    // the same id but another flag.
    if (!reader.summary || reader.summary->message_id != message_id || reader.summary->cancel != cancel) return;
    ReaderSummary& summary = *reader.summary;
    if (const auto* token = std::get_if<ai_event::Token>(&event)) {
        summary.text += token->text;
        set_streamed_text(summary.display, format_summary_points(summary.text));
    } else if (const auto* finished = std::get_if<ai_event::Finished>(&event)) {
        summary.generating = false;
        if (finished->result) {
            // The final text replaces the collected tokens. It is not revealed at once, so what is
            // still hidden keeps appearing at the usual pace.
            summary.text = finished->result->text;
            set_streamed_text(summary.display, format_summary_points(summary.text));
        } else {
            summary.error = tr_error(finished->result.error());
        }
    }
}

}  // namespace quillery
