/*
 * Builds the main application object and runs its start-up. The constructor picks the transport,
 * installs theme and language, and creates the inputs and view states. new_mail_app then wires the
 * input events and begins the first jobs, as a weak handle to the app can be had only once a
 * shared_ptr owns it. The event callbacks set up here lock such a handle and do nothing when the
 * app is gone. Watching the inboxes and the sync tick wait for a separate call to
 * start_background_work.
 */
#include "app/mail_app.h"

#include "ai_clients/ai_client_jobs.h"
#include "app/ai_flows.h"
#include "app/inbox_watching.h"
#include "app/update_checks.h"

#include "core/unicode.h"
#include "engine/offline_transport.h"
#include "engine/sync_engine.h"
#include "i18n/language.h"
#include "i18n/qt_translations.h"
#include "i18n/translator.h"
#include "labels/label_editor.h"
#include "palette/palette.h"
#include "settings/style_instructions.h"
#include "models/signature.h"
#include "store/data_paths.h"
#include "mailbox/filter_criteria.h"
#include "mailbox/filter_editor.h"
#include "tasks/task_editor.h"
#include "theme/theme.h"
#include "updates/updater.h"

namespace quillery {

namespace {

// Toasts stay 4 s for information and 8 s for errors.
std::chrono::milliseconds toast_duration(ToastKind kind) {
    // The sum relies on the enum's numbers: information has to be 0 and error 1, which gives 4 + 4
    // * 0 = 4 and 4 + 4 * 1 = 8. A further or reordered kind changes the durations.
    return std::chrono::seconds(4 + 4 * static_cast<int>(kind));
}

// More than one row makes the input a wrapping, multi-line one.
TextInputHandle new_text_input(std::string placeholder, float line_height, float font_size, unsigned rows = 1) {
    TextInputOptions options;
    options.placeholder = std::move(placeholder);
    options.line_height = line_height;
    options.font_size = font_size;
    options.multiline = rows > 1;
    options.rows = rows;
    return qui::make_entity<TextInput>(options);
}

Section start_section(StartScreen screen) {
    switch (screen) {
        case StartScreen::home: return Section::home();
        case StartScreen::inbox: return Section::inbox();
        case StartScreen::tasks: return Section::tasks();
    }
    // Reached only by a value that none of the cases names; it opens the home section.
    return Section::home();
}

}  // namespace

// Can be called again whenever the preferences change: the theme and the catalog are replaced only
// when they differ from the installed ones. The system's dark setting counts only under
// Appearance::system.
void apply_appearance(const Preferences& preferences, bool system_dark) {
    const bool dark = preferences.appearance == Appearance::dark ||
                      (preferences.appearance == Appearance::system && system_dark);
    const auto accent = static_cast<std::uint8_t>(preferences.accent);
    const Theme& installed = current_theme();
    if (installed.dark != dark || installed.accent_index != accent) install_theme(build_theme(dark, accent));
    const std::string language = resolve_language(preferences.language);
    const TranslationCatalog* catalog = installed_catalog();
    // The pointer is null until a first catalog is installed, so it is tested before its language
    // is read.
    if (!catalog || catalog->language != language) install_catalog(load_catalog(language));
    install_qt_translations(language);
}

// Language comes before the inputs because tr() yields a finished string: a placeholder made
// earlier would not be in the chosen language. No step in here may call shared_from_this, since no
// shared_ptr owns the app yet; work that needs it, such as show_toast, has to wait for
// new_mail_app.
MailApp::MailApp(MailArchive store_handle, MailAppOptions options)
    : store(std::move(store_handle)),
      paths(std::move(options.paths)),
      preferences(std::move(options.preferences)),
      is_demo(options.is_demo),
      system_dark(options.system_dark),
      hooks(std::move(options.hooks)),
      updater(options.updater ? std::move(options.updater) : std::make_shared<FeedUpdater>()),
      executor(std::move(options.executor)) {
    // 1. The transport.
    if (options.transport) {
        // A transport given in the options wins over both defaults, in demo mode too.
        transport = std::move(options.transport);
    } else if (is_demo) {
        transport = std::make_shared<OfflineTransport>();
    } else {
        transport = std::make_shared<SyncEngine>();
    }
    // 2. Theme and language, with a light system appearance.
    apply_appearance(preferences, false);
    // 4. The top search field; its events belong to the mailbox list.
    search_input = new_text_input(tr("Cerca nella posta"), 20, 14);
    // 5. The views' states.
    mailbox = new_mailbox_state();
    task_editor = new_task_editor();
    style_view.contact_search = new_text_input(tr("Cerca contatto"), 20, 14);
    // 7. Settings and label editor.
    settings.style_instructions = new_style_instructions_input();
    label_editor = {new_text_input(tr("es. Fatture"), 20, 14),
                    new_text_input(tr(kLabelDescriptionPlaceholder), 20, 14, 2), "#4C6FFF", std::nullopt,
                    std::nullopt, {}};
    // 8. The palette's query.
    palette_input = new_text_input(tr("Cerca nella posta"), 24, 17);
    // 9. The local model's folder, the start section, the demo's update offer.
    local_model = model_descriptor(paths, is_demo);
    model_install.on_installed = [this] { resume_pending_ai(*this); };
    section = start_section(preferences.start_screen);
    return_section = section;
    if (is_demo) available_update = AvailableUpdate{"1.1", "Selezione multipla, firme con logo e nuove lingue.", {}, {}};
}

// Raises the watchers' stop flags but does not wait for them to end; a watcher without a flag is
// skipped.
MailApp::~MailApp() {
    for (auto& [id, watch] : inbox_watch.watchers)
        if (watch.stop) watch.stop->store(true);
}

// The qualified name reaches the free function; unqualified, the name would resolve to this
// method.
void MailApp::retranslate_form_placeholders(std::size_t) { quillery::retranslate_form_placeholders(account_form); }

void MailApp::show_toast(std::string text, ToastKind kind) {
    const std::uint64_t id = ++toast_counter;
    toast = Toast{std::move(text), kind, id};
    notify();
    std::weak_ptr<MailApp> weak = std::static_pointer_cast<MailApp>(shared_from_this());
    // A newer toast does not cancel the older one's timer, so the timer compares ids before
    // clearing. If toast 1 is shown at 0 s and toast 2 at 3 s, both for information, the first
    // timer fires at 4 s, finds id 2 and leaves it; toast 2 goes at 7 s.
    executor.after(toast_duration(kind), [weak, id] {
        auto app = weak.lock();
        if (!app || !app->toast || app->toast->id != id) return;
        app->toast.reset();
        app->notify();
    });
}

// Trimmed, so a field holding only spaces counts as an empty search.
std::string MailApp::search_text() const { return std::string(unicode::trim(search_input->text())); }

std::vector<Folder> MailApp::account_folders(const std::string& account_id) const {
    return quillery::account_folders(folders, account_id);
}

void MailApp::start_background_work() {
    // Called in demo mode as well, because it also rebuilds the tray menu; the watch itself is
    // told about the demo.
    start_access_watch(*this);
    if (!is_demo) start_sync_tick();
}

std::shared_ptr<MailApp> new_mail_app(MailArchive store, MailAppOptions options) {
    auto app = std::make_shared<MailApp>(std::move(store), std::move(options));
    MailApp& a = *app;
    std::weak_ptr<MailApp> weak = app;
    // 6. The form inputs, in their order, once the view can hand out weak handles to itself.
    build_account_form(a.account_form, a);
    auto on_search = [weak](const InputEvent& event) {
        auto self = weak.lock();
        if (!self) return;
        switch (event) {
            case InputEvent::Changed:
                clear_list_context(self->mailbox);
                sync_filter_editor(self->mailbox, *self);
                break;
            case InputEvent::Escape: self->search_input->set_input_text(""); break;
            case InputEvent::Up: self->move_selection(-1, false); break;
            // Enter does the same as Down: it moves the selection one step on from the search
            // field.
            case InputEvent::Submit:
            case InputEvent::Down: self->move_selection(1, false); break;
            default: break;
        }
        self->notify();
    };
    a.subscriptions.push_back(a.search_input->subscribe(on_search));
    subscribe_filter_inputs(a, a.mailbox);
    subscribe_task_editor(*app, app->task_editor);
    a.subscriptions.push_back(a.style_view.contact_search->subscribe([weak](const InputEvent& event) {
        auto self = weak.lock();
        if (!self) return;
        if (event == InputEvent::Escape) self->style_view.contact_search->set_input_text("");
        if (event == InputEvent::Changed || event == InputEvent::Escape) self->notify();
    }));
    subscribe_style_instructions(a.settings, a);
    a.subscriptions.push_back(a.label_editor.name->subscribe([weak](const InputEvent& event) {
        auto self = weak.lock();
        if (!self) return;
        if (event == InputEvent::Changed) {
            // The message from an earlier failed save disappears as soon as the name is edited.
            self->label_editor.error.reset();
            self->notify();
        } else if (event == InputEvent::Submit) {
            save_label(self->label_editor, *self);
        }
    }));
    // The handler is given the main search field besides the palette's own input, so it can work
    // with both.
    a.subscriptions.push_back(a.palette_input->subscribe([weak](const InputEvent& event) {
        auto self = weak.lock();
        if (!self) return;
        on_palette_input_event(self->palette, *self, self->palette_input, self->search_input, event);
    }));
    // 11. The updater (clean-up, scheduled checks, install at quit), then
    // outbox recovery: sends interrupted by an earlier run become failed.
    start_updater(a);
    a.recover_outbox();
    // 12. Outside demo mode, the refresh of the AI clients' server entries.
    start_registration_refresh(a.settings.ai_clients, a);
    // 13. The first load: at once in demo mode, otherwise in the background.
    a.reload_data();
    return app;
}

}  // namespace quillery
