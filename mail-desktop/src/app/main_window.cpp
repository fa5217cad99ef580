/*
 * Opens the main window around the root view, applies the start and demo options to it, and ends
 * the program when its last window goes. One ProgramWindows record holds the main window and a
 * share of the root view: opening fills it, while closing the main window clears only the window
 * pointers, so open composers keep a living root view. Closing and hiding both lead to a delayed
 * check that quits once no window is visible. Mail links look the main window up when they are
 * handled.
 */
#include "app/main_window.h"
#include "signatures/signature_editor.h"

#include "access_banner/access_banner.h"
#include "app/access_banner_window.h"
#include "app/actions.h"
#include "app/key_bindings.h"
#include "assets/program_fonts.h"
#include "core/unicode.h"
#include "core/uuid.h"
#include "demo/demo_seed.h"
#include "i18n/translator.h"
#include "palette/palette.h"
#include "mailbox/filter_criteria.h"
#include "mailbox/list_query.h"
#include "mailbox/mailbox_view.h"
#include "mail_html/open_mail_link.h"
#include "composer/composer_window.h"
#include "qui/app.h"
#include "qui/appearance.h"
#include "qui/executor.h"
#include "app/tray_commands.h"
#include "remote_images/remote_image_cache.h"
#include "sender_icons/favicons.h"
#include "app/update_checks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace quillery {

namespace {

// The one main window and the root view that outlives it while other windows are open.
struct ProgramWindows {
    qui::Window* main = nullptr;
    std::shared_ptr<MailApp> root;
};

ProgramWindows& program_windows() {
    static ProgramWindows windows;
    return windows;
}

// Offsets are whole pixels from the screen's own origin: on a 1920 by 1080 screen at (0, 0), a
// 1200 by 800 window starts at (360, 140). A window larger than the screen starts outside it.
QPoint centred_origin(QSize size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {0, 0};
    const QRect display = screen->geometry();
    return display.topLeft() + QPoint(display.width() / 2 - size.width() / 2, display.height() / 2 - size.height() / 2);
}

// Searches only what one query of at most 300 messages returns; after a failed load or without a
// match, the section on show stays.
void select_demo_message(MailApp& app, const std::string& subject) {
    MessageQuery query;
    query.limit = 300;
    auto messages = app.store.load_messages(query);
    if (!messages) return;
    auto found = find_message_by_subject(std::move(*messages), unicode::to_lower(subject));
    if (!found) return;
    app.navigate(Section::with_id(Section::Kind::Folder, found->folderId));
    app.mailbox.reveal_message_id = found->id;
}

void open_demo_task(MailApp& app, const std::string& title) {
    const std::string wanted = unicode::to_lower(title);
    for (const TaskItem& task : app.tasks) {
        // An empty title takes the first task that came from a message; otherwise the first whose
        // title contains the text in any case, so "INVOICE" finds "Pay invoice 12".
        const bool match = title.empty() ? task.sourceMessageId.has_value()
                                         : unicode::to_lower(task.title).find(wanted) != std::string::npos;
        if (!match) continue;
        app.open_sheet(SheetKind::with_id(SheetKind::Kind::TaskDetail, task.id));
        return;
    }
}

// The composer request of the compose demo.
ComposerRequest demo_composer_request(const StartupOptions& options) {
    ComposerRequest request;
    if (options.compose_rich) {
        request.subject = std::string(kDemoRichSubject);
        request.body_markdown = std::string(kDemoRichBody);
    }
    request.open_assistant = options.compose_assistant;
    request.assistant_request = options.assistant_request;
    return request;
}

void run_demo_views(const std::shared_ptr<MailApp>& app, const StartupOptions& options) {
    if (options.search_demo && app->window) {
        focus_search(app->palette, *app, app->palette_input, *app->window);
        app->palette_input->set_input_text(app->section.kind == Section::Kind::Settings ? "segna" : "preventivo");
    }
    if (options.bulk_select) {
        std::weak_ptr<MailApp> weak = app;
        // Posted to run later, so the view is held weakly and may be gone by then. The list query
        // is refreshed before the first three messages are selected.
        qui::run_on_ui([weak] {
            if (auto self = weak.lock()) {
                if (auto source = list_source_for(*self)) refresh_list_query(self->mailbox, *self, *source);
                select_first_messages(self->mailbox, 3);
                self->notify();
            }
        });
    }
    if (options.filter_demo != FilterDemo::None) show_demo_filter(app->mailbox, *app, options.filter_demo == FilterDemo::Saved);
    if (options.sidebar_hover) app->demo_sidebar_hover = true;
    if (options.compose) app->open_composer_window(demo_composer_request(options));
    app->notify();
}

// Checked once the current event is over, when a closing window is hidden.
void quit_when_no_window_is_shown() {
    QTimer::singleShot(0, [] {
        for (qui::Window* open : qui::App::get().windows())
            if (QWindow* native = open->native_window(); native && native->isVisible()) return;
        program_windows().root.reset();
        QCoreApplication::quit();
    });
}

// Every window of the program, whichever view opened it (the main window, a
// composer, the access banner), may be the last one: each one hidden asks.
class LastWindowWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sees the event before the window does, so the window may still count as
        // visible; hence the delayed check. Returning false lets the event go on to its receiver.
        if (event->type() == QEvent::Hide && watched->isWindowType()) quit_when_no_window_is_shown();
        return false;
    }
};

void watch_for_the_last_window() {
    static LastWindowWatch* watch = nullptr;
    // Installed once, on the application object, which as parent also deletes the watch. A call
    // made before the application exists does nothing, and a later one can still install it.
    if (watch || !QCoreApplication::instance()) return;
    watch = new LastWindowWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

// A mailto link clicked in mail opens a composer on the main window once the
// current event is over; with the main window gone by then it opens nothing.
void install_mailto_handler() {
    auto open = [](const std::string& link, qui::Window&) {
        // The link is parsed at once and the request kept by value, since the work runs after this
        // call. The window is looked up then, because the one passed in may be closed by that
        // time.
        qui::run_on_ui([request = parse_mailto(link)] {
            qui::Window* window = main_window();
            if (!window) return;
            if (auto app = std::dynamic_pointer_cast<MailApp>(window->root_view())) app->open_composer_window(request);
        });
    };
    qui::App::get().set_global(std::make_shared<MailtoHandler>(
        MailtoHandler{std::make_shared<std::function<void(const std::string&, qui::Window&)>>(std::move(open))}));
}

}  // namespace

// Takes the list by value so the match can be moved out of it. The first hit in the given order
// wins; an empty text matches any subject and so returns the first message.
std::optional<MailMessage> find_message_by_subject(std::vector<MailMessage> messages, std::string_view text) {
    const std::string needle = unicode::to_lower(text);
    for (MailMessage& message : messages)
        if (unicode::to_lower(message.subject).find(needle) != std::string::npos) return std::move(message);
    return std::nullopt;
}

qui::Window* main_window() { return program_windows().main; }

void release_root_view() { program_windows().root.reset(); }

// Wraps the window's close handler and calls the earlier one first. Only the main window's closing
// clears the pointers to it; the root view stays, since a composer may still use it. The captured
// address is only compared.
void observe_window_closing(qui::Window& window) {
    auto previous = std::move(window.on_close);
    qui::Window* closing = &window;
    window.on_close = [previous, closing] {
        if (previous) previous();
        ProgramWindows& windows = program_windows();
        if (windows.main == closing) {
            windows.main = nullptr;
            if (windows.root) windows.root->window = nullptr;
        }
        quit_when_no_window_is_shown();
    };
}

void open_program_composer_window(Shell& shell, const ComposerRequest& request) {
    observe_window_closing(open_composer_window(shell, request));
}

std::shared_ptr<MailApp> open_main_window(StartupOptions options) {
    load_fonts();
    const bool system_dark = qui::detect_appearance() == qui::Appearance::Dark;
    // Language and theme are applied before the menus and the root view are built, so their first
    // texts already follow the preferences.
    apply_appearance(options.preferences, system_dark);
    // The menus ask the root view, once it exists, whether a feed is configured.
    auto root = std::make_shared<std::weak_ptr<MailApp>>();
    // The menus get this predicate before the root view exists, so its copies share one weak
    // pointer that is filled in later; until then the answer is false. Being weak, it also lets
    // on_language_change hold the predicate without the view owning itself.
    const UpdateCheckAvailable can_check = [root] {
        const auto app = root->lock();
        return app && updates_configured(*app);
    };
    install_app_menus(qui::App::get().keymap(), can_check);

    MailAppOptions app_options;
    app_options.paths = options.paths;
    app_options.preferences = options.preferences;
    app_options.is_demo = options.is_demo;
    app_options.hooks = options.hooks;
    app_options.executor = options.executor;
    app_options.system_dark = system_dark;
    std::shared_ptr<MailApp> app = new_mail_app(options.store, std::move(app_options));
    *root = app;
    app->on_language_change = [can_check] { install_app_menus(qui::App::get().keymap(), can_check); };

    const QSize size(static_cast<int>(options.window_width), static_cast<int>(options.window_height));
    qui::WindowOptions window_options;
    window_options.title = options.is_demo ? QStringLiteral("Quillery · Demo") : QStringLiteral("Quillery");
    window_options.size = size;
    window_options.minimum_size = QSize(1080, 640);
    window_options.frameless = true;
    window_options.position = centred_origin(size);
    window_options.focusable = !qui::App::no_activate();
    qui::Window& window = qui::App::get().open_window(app, window_options);
    // Checked before program_windows() is filled, so this failure does not record a window that
    // main_window() would hand out.
    if (!window.native_window()) {
        std::fputs("Error: native desktop window\n", stderr);
        return nullptr;
    }
    app->window = &window;
    app->menu_bar = qui::MenuBar::attach(window);
    program_windows() = {&window, app};
    observe_window_closing(window);
    watch_for_the_last_window();

    if (options.demo_summary) app->reader.demo_summary = options.demo_summary;
    if (options.start_section) {
        Section start = *options.start_section;
        // A label section without an id becomes the first label of the list; without labels it is
        // opened as it is.
        if (start.kind == Section::Kind::Label && start.id.empty() && !app->labels.empty()) start.id = app->labels.front().id;
        app->navigate(std::move(start));
    }
    // Comes after the start section, because a message found here navigates to its own folder and
    // replaces it.
    if (options.demo_message_subject) select_demo_message(*app, *options.demo_message_subject);
    window.focus(app->focus);
    if (options.task_title) open_demo_task(*app, *options.task_title);
    if (options.start_sheet) app->open_sheet(*options.start_sheet);
    if (options.signature_view) apply_demo_signature_view(app->account_form, *app, *options.signature_view);
    sender_icons::init_favicons(options.paths.data_dir, options.is_demo, options.preferences.remote_images_enabled);
    install_remote_image_loader();
    app->access.tray = open_desktop_tray(app);
    app->start_background_work();
    install_mailto_handler();
    // The main window comes to the front first, so the windows the demo
    // views open come to the front over it.
    if (std::getenv("QUILLERY_NO_ACTIVATE") == nullptr) window.activate();
    run_demo_views(app, options);
    if (options.access_demo) {
        if (auto item = demo_access_items(*options.access_demo)) open_access_window(*app, *item);
    }

    // Must follow the opening of the tray, whose presence is passed on as the last value.
    // main_window goes in as a function, so the window can be looked up anew after the main one
    // has closed.
    register_app_actions(main_window, PlatformRequests{[] { QCoreApplication::quit(); }, {}, {}, {}, app->access.tray != nullptr});
    return app;
}

}  // namespace quillery
