/*
 * Keeps the state behind the task sheet, from filling it to saving it. prepare_task_sheet copies a
 * task into the editor, the setters change that copy, and save_task_editor hands a finished draft
 * to the shell; until then the stored task is untouched. Title, notes and time live in their text
 * inputs, and the due day in has_due and due_date, so editor_task_draft has to merge them into the
 * copy. The inputs must exist before subscribe_task_editor runs. With no task loaded, the setters
 * do nothing and nothing can be saved.
 */
#include "tasks/task_editor.h"

#include "core/unicode.h"
#include "home/home_dates.h"
#include "i18n/translator.h"
#include "qui/window.h"
#include "shell/shell.h"
#include "tasks/due_time.h"
#include "tasks/new_task.h"

#include <fmt/format.h>

#include <algorithm>

namespace quillery {

namespace {

// Kept in the source language and passed through tr at each use, so retranslate_task_placeholders
// can look them up again after a language change.
constexpr const char* kTitlePlaceholder = "Cosa c'è da fare?";
constexpr const char* kNotesPlaceholder = "Aggiungi una nota…";
constexpr const char* kLabelPlaceholder = "Etichetta personalizzata";
// Serves both as the time suggested for a task without a due date and as the fallback in
// editor_task_draft.
constexpr TimeOfDay kDefaultDueTime{18, 0};

qui::Entity<TextInput> make_input(std::string placeholder, unsigned rows, bool wraps, float size, float line) {
    TextInputOptions options;
    options.placeholder = std::move(placeholder);
    options.rows = rows;
    options.multiline = wraps;
    options.font_size = size;
    options.line_height = line;
    return qui::make_entity<TextInput>(options);
}

// Gives wall-clock time with no zone attached; the result may fall in an hour the zone skips,
// which callers check for.
date::local_seconds at_time(date::year_month_day day, TimeOfDay time) {
    return date::local_seconds(date::local_days(day)) + std::chrono::hours(time.hours) +
           std::chrono::minutes(time.minutes);
}

date::year_month_day first_of_month(date::year_month_day day) { return day.year() / day.month() / 1; }

// The moment the sheet shows as due: the stored one, else tomorrow at 18:00.
date::local_seconds shown_due_moment(const TaskItem& task, UtcTime now, const date::time_zone* zone) {
    // Flooring to seconds gives the precision that the local_seconds result needs.
    if (task.dueDate) return zone->to_local(date::floor<std::chrono::seconds>(*task.dueDate));
    const auto tomorrow = zone->to_local(date::floor<std::chrono::seconds>(now + std::chrono::hours(24)));
    const date::local_seconds evening = at_time(date::year_month_day(date::floor<date::days>(tomorrow)), kDefaultDueTime);
    // If the zone's clocks skip that evening hour, the moment 24 hours from now is used instead.
    // It came from a real instant, so it does exist locally.
    if (zone->get_info(evening).result == date::local_info::nonexistent) return tomorrow;
    return evening;
}

bool editing_sheet_open(const Shell& shell) {
    const std::optional<SheetKind>& sheet = shell.shown_sheet();
    return sheet && (sheet->kind == SheetKind::Kind::NewTask || sheet->kind == SheetKind::Kind::TaskDetail);
}

// The title input is multiline so that long titles wrap, which means Enter arrives as a newline in
// the text and not as Submit. "Call Anna" followed by a newline is put back as "Call Anna" and the
// sheet is saved.
void on_title_event(TaskEditor& editor, Shell& shell, InputEvent event) {
    if (event == InputEvent::Escape) return shell.close_sheet();
    if (event != InputEvent::Changed) return;
    const std::string text = editor.title_input->input_text();
    if (text.find('\n') == std::string::npos) return shell.redraw();
    std::string joined;
    for (char c : text)
        if (c != '\n' && c != '\r') joined.push_back(c);
    // Comes before the save so that the draft reads the title without the break. The new text
    // holds no newline, so a Changed event raised by this call would only redraw.
    editor.title_input->set_input_text(joined);
    save_task_editor(editor, shell);
}

}  // namespace

TaskEditor new_task_editor() {
    TaskEditor editor;
    editor.title_input = make_input(tr(kTitlePlaceholder), 1, true, 21, 28);
    editor.notes_input = make_input(tr(kNotesPlaceholder), 2, true, 14, 20);
    editor.custom_label_input = make_input(tr(kLabelPlaceholder), 1, false, 14, 20);
    editor.time_input = make_input("18:00", 1, false, 14, 20);
    return editor;
}

// Call once per editor, after new_task_editor: a second call would add another handler to each
// input, and Enter in the label or time field would then act twice.
void subscribe_task_editor(Shell& shell, TaskEditor& editor) {
    // Turns a handler that takes the editor and shell into an input callback, finding both through
    // the ref at each event rather than keeping references to them.
    auto with_editor = [ref = view_ref(shell, editor)](auto handler) {
        return [ref, handler](const InputEvent& event) {
            ref([&](Shell& s, TaskEditor& e) { handler(e, s, event); });
        };
    };
    editor.subscriptions.push_back(editor.title_input->subscribe(with_editor(on_title_event)));
    // Changes to the notes need no redraw here, since can_save_task does not depend on them; it
    // does depend on the title and the time.
    editor.subscriptions.push_back(editor.notes_input->subscribe(with_editor([](TaskEditor&, Shell& s, InputEvent event) {
        if (event == InputEvent::Escape) s.close_sheet();
    })));
    editor.subscriptions.push_back(editor.custom_label_input->subscribe(with_editor([](TaskEditor& e, Shell& s, InputEvent event) {
        if (event == InputEvent::Changed) s.redraw();
        else if (event == InputEvent::Submit) add_custom_label(e, s);
        else if (event == InputEvent::Escape) s.close_sheet();
    })));
    editor.subscriptions.push_back(editor.time_input->subscribe(with_editor([](TaskEditor& e, Shell& s, InputEvent event) {
        if (event == InputEvent::Changed) s.redraw();
        else if (event == InputEvent::Submit) save_task_editor(e, s);
        else if (event == InputEvent::Escape) s.close_sheet();
    })));
}

// The time input is left out because its placeholder, "18:00", has no words to translate.
void retranslate_task_placeholders(TaskEditor& editor) {
    editor.title_input->set_placeholder(tr(kTitlePlaceholder));
    editor.notes_input->set_placeholder(tr(kNotesPlaceholder));
    editor.custom_label_input->set_placeholder(tr(kLabelPlaceholder));
}

// Fills every field of the sheet afresh, so nothing typed for an earlier task carries over.
void prepare_task_sheet(Shell& shell, TaskEditor& editor, const SheetKind& kind) {
    const std::vector<TaskItem>& tasks = shell.snapshot().tasks;
    std::optional<TaskItem> task;
    if (kind.kind == SheetKind::Kind::TaskDetail) {
        const auto found = std::find_if(tasks.begin(), tasks.end(),
                                        [&](const TaskItem& t) { return kind.id && t.id == *kind.id; });
        if (found == tasks.end()) return;
        task = *found;
    } else {
        // Takes the pending task out as it reads it, so it fills one new sheet and the next one
        // starts empty.
        task = std::exchange(editor.pending_task, std::nullopt);
        if (!task) task = new_task("", "Tu");
    }
    const date::time_zone* zone = local_zone();
    const date::local_seconds due = shown_due_moment(*task, utc_now(), zone);
    const date::local_days due_day = date::floor<date::days>(due);
    // Splits the time since local midnight into hours and minutes. A due moment of 09:05:30 shows
    // as "09:05", and the seconds are not kept on saving.
    const date::hh_mm_ss<std::chrono::seconds> time(due - due_day);
    editor.card_menu_anchor.reset();
    editor.why_open = false;
    editor.title_input->set_input_text(task->title);
    editor.notes_input->set_input_text(task->notes);
    editor.custom_label_input->set_input_text("");
    editor.time_input->set_input_text(fmt::format("{:02}:{:02}", time.hours().count(), time.minutes().count()));
    // The day and time are filled in even when the task has no due date. has_due alone says
    // whether they count, so picking a day later finds a time already there.
    editor.has_due = task->dueDate.has_value();
    // Moves the task away, so every read from it has to come before this line.
    editor.task = std::move(task);
    editor.due_date = date::year_month_day(due_day);
    editor.calendar_month = first_of_month(editor.due_date);
    editor.is_existing = kind.kind == SheetKind::Kind::TaskDetail;
    if (qui::Window* window = shell.main_window()) window->focus(editor.title_input->focus_handle);
}

// Subtracts the zone's offset from the wall-clock time: 18:00 at one hour ahead of UTC becomes
// 17:00 UTC. When clocks go back and a time occurs twice, first.offset selects the earlier of the
// two moments.
std::optional<UtcTime> local_to_utc(date::local_seconds local, const date::time_zone* zone) {
    const date::local_info info = zone->get_info(local);
    if (info.result == date::local_info::nonexistent) return std::nullopt;
    return UtcTime(date::sys_seconds(local.time_since_epoch()) - info.first.offset);
}

// Builds a separate item and leaves the editor as it is. It does not judge the input: an empty
// title passes, and an unreadable time becomes 18:00. can_save_task is what refuses those before a
// save.
std::optional<TaskItem> editor_task_draft(const TaskEditor& editor, const date::time_zone* zone) {
    if (!editor.task) return std::nullopt;
    TaskItem draft = *editor.task;
    draft.title = std::string(unicode::trim(editor.title_input->text()));
    draft.notes = editor.notes_input->input_text();
    draft.dueDate.reset();
    if (editor.has_due) {
        const TimeOfDay time = parse_due_time(editor.time_input->text()).value_or(kDefaultDueTime);
        draft.dueDate = local_to_utc(at_time(editor.due_date, time), zone);
    }
    return draft;
}

bool can_save_task(const TaskEditor& editor) {
    if (!editor.task) return false;
    // The time text matters only while a due date is set; without one, anything in that field is
    // ignored.
    if (editor.has_due && !parse_due_time(editor.time_input->text())) return false;
    return !unicode::is_blank(editor.title_input->text());
}

void save_task_editor(TaskEditor& editor, Shell& shell) {
    // Enter can arrive when the sheet is not showing or the input is incomplete, so both are
    // checked here and not left to the caller. can_save_task also ensures that the draft below has
    // a value.
    if (!editing_sheet_open(shell) || !can_save_task(editor)) return;
    std::optional<TaskItem> draft = editor_task_draft(editor, local_zone());
    // A failed write keeps the sheet open with the edits; save_task showed why.
    if (!shell.save_task(std::move(*draft))) return;
    // Clearing the task first means that another Enter while the sheet closes finds nothing to
    // save.
    editor.task.reset();
    shell.close_sheet();
}

void set_task_status_field(TaskEditor& editor, Shell& shell, TaskStatus status) {
    if (!editor.task) return;
    editor.task->status = status;
    shell.redraw();
}

void set_task_priority_field(TaskEditor& editor, Shell& shell, TaskPriority priority) {
    if (!editor.task) return;
    editor.task->priority = priority;
    shell.redraw();
}

void set_task_estimate_field(TaskEditor& editor, Shell& shell, std::optional<std::int64_t> minutes) {
    if (!editor.task) return;
    editor.task->estimatedMinutes = minutes;
    shell.redraw();
}

// Labels are stored in lower case without outer spaces. Text that names a category is replaced by
// that category's word from the table, such as "pagamento" for payment.
void add_custom_label(TaskEditor& editor, Shell& shell) {
    std::string text = unicode::to_lower(unicode::trim(editor.custom_label_input->text()));
    if (!editor.task || text.empty()) return;
    std::vector<std::string>& labels = editor.task->labels;
    if (std::find(labels.begin(), labels.end(), text) != labels.end()) return;
    if (const auto category = task_category(text)) text = std::string(category_look(*category).word);
    // Checks again because the replacement may already be in the list even though the typed text
    // was not. The input is cleared in that case too.
    if (std::find(labels.begin(), labels.end(), text) == labels.end()) labels.push_back(text);
    editor.custom_label_input->set_input_text("");
    shell.redraw();
}

// A category counts as set when a label maps to it, however that label is spelled. Switching it
// off therefore removes the label found, which need not equal the one passed in.
void toggle_label_category(TaskEditor& editor, Shell& shell, const std::string& label, TaskCategory category) {
    if (!editor.task) return;
    std::vector<std::string>& labels = editor.task->labels;
    const auto found = std::find_if(labels.begin(), labels.end(),
                                    [&](const std::string& l) { return task_category(l) == category; });
    if (found != labels.end()) labels.erase(found);
    else labels.push_back(label);
    shell.redraw();
}

// Unlike toggle_label_category, this compares the exact text.
void toggle_task_label(TaskEditor& editor, Shell& shell, const std::string& label) {
    if (!editor.task) return;
    std::vector<std::string>& labels = editor.task->labels;
    if (const auto found = std::find(labels.begin(), labels.end(), label); found != labels.end()) labels.erase(found);
    else labels.push_back(label);
    shell.redraw();
}

void shift_calendar_month(TaskEditor& editor, Shell& shell, int months) {
    if (!editor.task) return;
    const date::year_month moved =
        date::year_month(editor.calendar_month.year(), editor.calendar_month.month()) + date::months(months);
    if (const date::year_month_day result = moved / 1; result.ok()) editor.calendar_month = result;
    shell.redraw();
}

void pick_due_day(TaskEditor& editor, Shell& shell, date::year_month_day day) {
    if (!editor.task) return;
    editor.has_due = true;
    editor.due_date = day;
    editor.calendar_month = first_of_month(day);
    shell.redraw();
}

// Only the flag is cleared. The day and the time text stay, so picking a day again brings back the
// earlier time.
void remove_due_date(TaskEditor& editor, Shell& shell) {
    if (!editor.task) return;
    editor.has_due = false;
    shell.redraw();
}

void toggle_score_explanation(TaskEditor& editor, Shell& shell) {
    editor.why_open = !editor.why_open;
    shell.redraw();
}

void open_task_source_message(Shell& shell, const std::string& message_id) {
    auto message = shell.archive().message_by_id(message_id);
    // Covers both a lookup that gave no result and a result without a message, so the reads below
    // are valid. The sheet stays open in either case.
    if (!message || !*message) {
        shell.show_toast(tr("Messaggio non disponibile"), ToastKind::Error);
        return;
    }
    shell.close_sheet();
    shell.reveal_message(Section::with_id(Section::Kind::Folder, (*message)->folderId), (*message)->id);
}

}  // namespace quillery
