/*
 * Drives the application shell through its windows: a test sends clicks, keys and mouse moves,
 * then checks the app's state and the elements of the drawn frame. The ShellWindow tests build a
 * MailApp over a small store filled here, while DemoStart follows the program's own path of
 * parse_command_line, prepare_startup and open_main_window on the seeded sample data. Opening a
 * composer or a web link is replaced by a recording callback. Tests draw after changing the app
 * directly, because elements are found and placed by the last frame. The main window, the App's
 * globals and the environment are shared by the process, so a test that opens the main window also
 * closes it.
 */
#include "app/actions.h"
#include "app/key_bindings.h"
#include "app/program_start.h"
#include "mail_html/open_mail_link.h"
#include "demo/demo_seed.h"
#include "qui/accessibility.h"
#include "qui/accessible_traits.h"
#include "qui/app.h"
#include "qui/testing.h"
#include "shell_fixture.h"
#include "theme/theme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QDir>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// The ids put in here are the ones the tests name later: account "demo-studio", folder
// "demo-studio|INBOX" and label "l1". Failures are reported with EXPECT because the fatal ASSERT
// macros cannot be used in a function that returns a value.
MailArchive demo_store() {
    MailArchive store = memory_store();
    const Folder inbox = sample_folder("demo-studio", "INBOX", FolderRole::inbox);
    const Folder trash = sample_folder("demo-studio", "Trash", FolderRole::trash);
    EXPECT_TRUE(store.upsert_account(sample_account("demo-studio")));
    EXPECT_TRUE(store.upsert_folders({inbox, trash}));
    EXPECT_TRUE(store.upsert_messages({sample_message(inbox, 101, "Preventivo"), sample_message(trash, 102, "Vecchio")}));
    MailLabel label{"l1", "Clienti", "#4C6FFF", "", 0};
    EXPECT_TRUE(store.upsert_label(label));
    return store;
}

struct ShellWindow {
    explicit ShellWindow(bool dark)
        : harness(true, demo_store(), [dark](MailAppOptions& o) {
              o.preferences.appearance = dark ? Appearance::dark : Appearance::light;
          }),
          window(harness.app, QSize(1280, 800)) {
        // The keymap belongs to the process-wide App and not to this window, so the call does not
        // depend on the harness.
        install_app_menus(qui::App::get().keymap());
        window.draw();
    }
    MailApp& app() { return *harness.app; }
    void keep_png(const std::string& name) {
        const QString dir = QDir::currentPath() + "/artefacts";
        QDir().mkpath(dir);
        // Draws again so that the picture shows the state at the call, even if the test changed
        // the app after its last frame.
        window.draw();
        window.save_png(dir + "/" + QString::fromStdString(name) + ".png");
    }
    // The harness has to stay declared before the window: members are built in this order, and the
    // window's initialiser reads harness.app. Destruction runs the other way, so the window goes
    // first.
    ShellHarness harness;
    qui::testing::TestWindow window;
};

std::string file_name(const std::string& text) {
    std::string out;
    // The cast matters for text outside ASCII: isalnum is undefined for a negative value, which a
    // plain char can hold. Each byte gives one character, so "a|b-1" becomes "a_b_1".
    for (char c : text) out += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return out;
}

// Goes through 14 sections and 12 sheets in each theme, which leaves 52 pictures. The "-dark" and
// "-light" endings keep the second round from overwriting the first.
TEST(ShellWindow, EverySectionAndSheetRendersInLightAndDark) {
    const std::vector<Section> sections{
        Section::home(), Section::tasks(), Section::inbox(), Section::mailbox(MailboxScope::awaiting_reply()),
        Section::mailbox(MailboxScope::flagged()), Section::mailbox(MailboxScope::unified(FolderRole::sent)),
        Section::with_id(Section::Kind::Account, "demo-studio"), Section::with_id(Section::Kind::Folder, "demo-studio|INBOX"),
        Section::with_id(Section::Kind::Label, "l1"), Section::of(Section::Kind::Style), Section::of(Section::Kind::Agents),
        Section::of(Section::Kind::Outbox), Section::settings(SettingsPage::General), Section::settings(SettingsPage::Support)};
    // The ids "x", "t" and "f" name nothing that demo_store adds, so those confirmations must draw
    // without finding their target.
    const std::vector<SheetKind> sheets{
        SheetKind::of(SheetKind::Kind::AddAccount), SheetKind::with_id(SheetKind::Kind::EditAccount, "demo-studio"),
        SheetKind::with_id(SheetKind::Kind::Signature, "demo-studio"), SheetKind::of(SheetKind::Kind::NewTask),
        SheetKind::of(SheetKind::Kind::Changelog), SheetKind::new_label(), SheetKind::of(SheetKind::Kind::AiSetup),
        SheetKind::confirmation(ConfirmKind::remove_account("demo-studio")),
        SheetKind::confirmation(ConfirmKind::empty_trash({"x"})), SheetKind::confirmation(ConfirmKind::delete_task("t")),
        SheetKind::confirmation(ConfirmKind::delete_filter("f")), SheetKind::confirmation(ConfirmKind::delete_label("l1"))};
    for (bool dark : {false, true}) {
        ShellWindow w(dark);
        // Checks that the preference has reached the global theme before pictures are saved under
        // its name.
        EXPECT_EQ(current_theme().dark, dark);
        for (const Section& section : sections) {
            w.app().navigate(section);
            w.window.draw();
            // The id is built from the section's own animation key, so a frame that still shows a
            // page with another key fails here.
            EXPECT_TRUE(w.window.find("page-" + page_animation_key(section))) << section_text(section);
            EXPECT_TRUE(w.window.find("win-close"));
            w.keep_png(std::string("section-") + file_name(section_text(section)) + (dark ? "-dark" : "-light"));
        }
        // The loop above ends on the support settings; going back to the inbox gives all the
        // sheets the same page behind them.
        w.app().navigate(Section::inbox());
        for (const SheetKind& sheet : sheets) {
            // Nothing closes a sheet between rounds, so each later call is made while the sheet
            // before it is still open.
            w.app().open_sheet(sheet);
            w.window.draw();
            EXPECT_TRUE(w.window.find("sheet")) << sheet_text(sheet);
            EXPECT_TRUE(w.window.find("sheet-backdrop"));
            w.keep_png(std::string("sheet-") + file_name(sheet_text(sheet)) + (dark ? "-dark" : "-light"));
        }
    }
}

TEST(ShellWindow, SidebarNavigatesAndCaptionButtonsStayAboveTheSheet) {
    ShellWindow w(false);
    w.window.click("nav-tasks");
    EXPECT_EQ(w.app().section, Section::tasks());
    w.window.click("settings-open");
    EXPECT_EQ(w.app().section.kind, Section::Kind::Settings);
    w.app().open_sheet(SheetKind::of(SheetKind::Kind::Changelog));
    w.window.draw();
    w.window.click("sheet-backdrop");
    EXPECT_TRUE(w.app().sheet);  // a click on the dimmed area keeps the sheet
    const QPointF close = w.window.centre_of("win-close");
    qui::Element* top = nullptr;
    // Keeps the last hit box under the point, taking later entries to lie above earlier ones. The
    // backdrop covers the window, so win-close has to come after it in this list for a click to
    // reach the button.
    for (const qui::Hitbox& hit : w.window.window().hitboxes())
        if (hit.clip.contains(close)) top = hit.element;
    ASSERT_TRUE(top);
    EXPECT_EQ(top->element_id(), "win-close");
}

TEST(ShellWindow, ConfirmationButtonsCancelOrCarryOut) {
    ShellWindow w(false);
    w.app().open_sheet(SheetKind::confirmation(ConfirmKind::delete_label("l1")));
    w.window.draw();
    w.window.click("confirm-cancel");
    EXPECT_FALSE(w.app().sheet);
    EXPECT_EQ(w.app().labels.size(), 1u);
    // Opens the label's own section first, so that deleting the label also has to move the app
    // away from a section that no longer has a subject; the last check expects the inbox.
    w.app().navigate(Section::with_id(Section::Kind::Label, "l1"));
    w.app().open_sheet(SheetKind::confirmation(ConfirmKind::delete_label("l1")));
    w.window.draw();
    w.window.click("confirm-ok");
    EXPECT_FALSE(w.app().sheet);
    EXPECT_TRUE(w.app().labels.empty());
    EXPECT_EQ(w.app().section, Section::inbox());
}

TEST(ShellWindow, ListActionsDoNothingWhileASheetIsOpen) {
    ShellWindow w(false);
    w.app().navigate(Section::inbox());
    w.window.draw();
    const Folder inbox = sample_folder("demo-studio", "INBOX", FolderRole::inbox);
    // Gives the list two known rows, so the keys below would have something to act on if the sheet
    // did not hold them back.
    show_messages(w.app(), {sample_message(inbox, 101), sample_message(inbox, 103)});
    w.app().open_sheet(SheetKind::of(SheetKind::Kind::Changelog));
    w.window.draw();
    // Puts the focus on the app's own handle, behind the sheet. What stops the keys is then the
    // open sheet, not the place where the focus happens to be.
    w.window.window().focus(w.app().focus);
    w.window.press("j");
    w.window.press("e");
    EXPECT_TRUE(w.app().mailbox.selection.selected_ids.empty());
    w.window.press("escape");
    EXPECT_FALSE(w.app().sheet);
    w.window.draw();
    w.window.press("j");
    // With nothing focused before, j lands on the first row. Had the j under the sheet taken
    // effect, this one would have started from a row and not from nothing. A message id is the
    // folder id, a bar and the message number.
    EXPECT_EQ(w.app().mailbox.selection.focused_id, inbox.id + "|101");
}

// On the manual clock "Primo" appears at 0 s and "Secondo" at 3 s. The checks fall at 4 s, when
// the first timer has run, at 10.999 s, and at 11 s, when the error toast has had its 8 seconds.
TEST(ShellWindow, ToastsHideOnTheirTimerAndANewerOneIsNeverHiddenEarly) {
    ShellWindow w(false);
    w.app().show_toast("Primo", ToastKind::Info);
    w.harness.manual.advance(std::chrono::seconds(3));
    w.app().show_toast("Secondo", ToastKind::Error);
    w.window.draw();
    EXPECT_TRUE(w.window.find("toast"));
    w.keep_png("toast-error");
    w.harness.manual.advance(std::chrono::seconds(1));  // the first toast's timer: nothing
    ASSERT_TRUE(w.app().toast);
    EXPECT_EQ(w.app().toast->text, "Secondo");
    // One second has already passed since "Secondo" appeared, so this reaches 7.999 s of its 8 s;
    // the next millisecond must hide it.
    w.harness.manual.advance(std::chrono::seconds(7) - std::chrono::milliseconds(1));
    EXPECT_TRUE(w.app().toast);
    w.harness.manual.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(w.app().toast);
    w.window.draw();
    EXPECT_FALSE(w.window.find("toast"));
}

TEST(ShellWindow, AnOldToastsCloseButtonLeavesTheNewerToast) {
    ShellWindow w(false);
    w.app().show_toast("Primo", ToastKind::Info);
    w.window.draw();
    // Taken while the first toast is on screen. No draw follows the second show_toast, so the
    // press below meets the first toast's button although the app already holds the second.
    const QPointF old_close = w.window.centre_of("toast-close");
    w.app().show_toast("Secondo", ToastKind::Info);
    // The press lands on the frame that still shows the first toast.
    w.window.window().dispatch_mouse_down({old_close, qui::MouseButton::Left, {}, 1});
    // The release completes the click. A close handler that cleared whatever toast is current
    // would remove "Secondo" here; it has to act only for the toast it was drawn for.
    w.window.window().dispatch_mouse_up({old_close, qui::MouseButton::Left, {}, 1});
    ASSERT_TRUE(w.app().toast);
    EXPECT_EQ(w.app().toast->text, "Secondo");
    w.window.click("toast-close");
    EXPECT_FALSE(w.app().toast);
}

// Sends one press and one release to the strip, which must not change whether the window is
// maximised.
TEST(ShellWindow, TitleStripAnswersOnlyADoubleClick) {
    ShellWindow w(false);
    const QPointF strip = w.window.centre_of("title-strip");
    // Compared with the state before the click, so the test does not depend on how the window
    // starts.
    const bool before = w.window.window().is_maximized();
    w.window.mouse_down_at(strip);
    w.window.mouse_up_at(strip);
    EXPECT_EQ(w.window.window().is_maximized(), before);
    EXPECT_TRUE(w.window.find("win-max"));
}

// One escape closes one layer: the first goes to the open menu, the second to the sheet below it.
TEST(ShellWindow, EscapeClosesAMenuOfASheetAndLeavesTheSheet) {
    ShellWindow w(false);
    w.app().open_sheet(SheetKind::of(SheetKind::Kind::NewTask));
    w.window.draw();
    w.window.click("task-priority-trigger");
    // Fatal, because without an open menu the first escape would go to the sheet and the later
    // checks would fail for a misleading reason.
    ASSERT_TRUE(w.window.find("dropdown-panel"));
    w.window.press("escape");
    EXPECT_FALSE(w.window.find("dropdown-panel"));
    EXPECT_TRUE(w.app().sheet) << "the sheet under the menu stays open";
    w.window.press("escape");
    EXPECT_FALSE(w.app().sheet);
}

TEST(ShellWindow, InteractiveElementsHaveRolesAndTranslatedNames) {
    ShellWindow w(false);
    // The toast and the confirmation are shown together so that one frame holds the caption
    // buttons, the sidebar, the toast's button and the sheet's buttons.
    w.app().show_toast("Salvato", ToastKind::Info);
    w.app().open_sheet(SheetKind::confirmation(ConfirmKind::delete_task("t")));
    w.window.draw();
    std::set<std::string> named;
    for (qui::Element* e : qui::accessible_elements(w.window.window())) {
        const qui::Interactivity* i = e->interactivity_if_any();
        ASSERT_TRUE(i);
        // The name a screen reader hears: the one set, else the label or the tooltip.
        EXPECT_FALSE(qui::accessible_name_of(*e, w.window.window()).isEmpty()) << e->element_id();
        named.insert(e->element_id());
    }
    // The loop above would also pass on an empty list. Naming these ids makes sure that the
    // elements were really visited.
    for (const char* id : {"win-min", "win-max", "win-close", "toast-close", "confirm-ok", "confirm-cancel",
                           "confirm-close", "nav-home", "settings-open", "top-search", "sheet"})
        EXPECT_TRUE(named.contains(id)) << id;
}

}  // namespace
}  // namespace quillery::test

namespace quillery::test {
namespace {

TEST(ProgramStartWindow, EveryDemoViewOpensTheMainWindowOnTheSampleData) {
    const std::vector<std::string> views{
        "home", "inbox", "awaiting", "sent", "todo", "tasks", "newtask", "task", "task:fattura", "style", "agents",
        "compose", "compose-rich", "compose-ai", "accounts", "changelog", "access-code", "access-link", "access-both",
        "label", "label-sheet", "aisetup", "search", "settings-search", "bulk", "inbox-hover", "filters",
        "filter-saved", "settings", "settings:Support", "signature", "signature:details"};
    // Comes before any window is opened, since Qt needs its application object to exist first.
    qui::testing::ensure_app();
    for (const std::string& view : views) {
        // Each view gets its own folder and services, so data seeded for one view cannot show up
        // in the next. The callbacks refer to these locals, so the window is closed before the
        // round ends.
        TempFolder folder;
        ProgramServices services;
        services.make_demo_folder = [&]() -> Result<std::filesystem::path> { return folder.path(); };
        services.seed_demo_data = seed_demo_data;
        std::vector<ComposerRequest> composers;
        services.hooks.open_composer = [&](Shell&, const ComposerRequest& r) { composers.push_back(r); };
        auto demo = parse_command_line({"quillery", "--demo", "--demo-view", view});
        ASSERT_TRUE(demo) << view;
        auto startup = prepare_startup(*demo, services);
        ASSERT_TRUE(startup) << view << ": " << startup.error().full();
        // The startup value is moved from here; its error text had to be read before this line.
        auto app = open_main_window(std::move(*startup));
        ASSERT_TRUE(app) << view;
        ASSERT_TRUE(main_window());
        main_window()->draw();
        EXPECT_TRUE(main_window()->find_element("mail-app")) << view;
        EXPECT_EQ(main_window()->title(), "Quillery · Demo");
        if (view == "label") {
            EXPECT_EQ(app->section.id, app->labels.front().id);
        }
        if (view == "search") {
            EXPECT_TRUE(app->palette.open);
            EXPECT_EQ(app->palette_input->text(), "preventivo");
        }
        if (view == "settings-search") {
            EXPECT_TRUE(app->palette.settings_mode);
            EXPECT_EQ(app->palette_input->text(), "segna");
        }
        if (view == "signature") {
            EXPECT_EQ(app->sheet, SheetKind::with_id(SheetKind::Kind::Signature, "demo-studio"));
        }
        if (view == "compose-rich") {
            ASSERT_EQ(composers.size(), 1u);
            const ComposerRequest& rich = composers[0];
            EXPECT_EQ(rich.subject, std::optional<std::string>("Preventivo nuovo sito e logo"));
            // All three must be unset: the expression is true as soon as one of the optionals
            // holds a value.
            EXPECT_FALSE(rich.to || rich.account_id || rich.message_id);
            ASSERT_TRUE(rich.body_markdown);
            // Counts UTF-8 bytes, not characters; the euro sign alone takes three.
            EXPECT_EQ(rich.body_markdown->size(), 321u);
            // Greeting, blank line, a sentence with one bold word, two list
            // items (one with an italic phrase), the price in bold, a link, a close.
            const QStringList lines = QString::fromStdString(*rich.body_markdown).split('\n');
            // A line break at the very end would make split return a ninth, empty entry, so this
            // also fixes how the text ends.
            ASSERT_EQ(lines.size(), 8);
            EXPECT_TRUE(lines[1].isEmpty());
            // Two markers make one bold run. The next check takes the text between them, and
            // finding no space there means that it is a single word.
            EXPECT_EQ(lines[2].count("**"), 2);
            EXPECT_FALSE(lines[2].section("**", 1, 1).contains(' '));
            EXPECT_TRUE(lines[3].startsWith("- ") && lines[4].startsWith("- "));
            // Removes the bold markers first, so that the asterisks left over are italic ones; two
            // of them enclose one phrase across both items.
            EXPECT_EQ(QString(lines[3] + lines[4]).remove("**").count(QLatin1Char('*')), 2);
            EXPECT_TRUE(lines[5].contains(QRegularExpression("\\*\\*€ [0-9.]+")));
            EXPECT_TRUE(lines[6].contains(QRegularExpression("https://\\S+$")));
        }
        if (view == "filter-saved") {
            EXPECT_EQ(app->section.kind, Section::Kind::Filter);
        }
        if (view == "task") {
            // When no sheet is open the comparison uses AddAccount, which differs from TaskDetail,
            // so the check fails with a message instead of reading an empty optional.
            EXPECT_EQ(app->sheet ? app->sheet->kind : SheetKind::Kind::AddAccount, SheetKind::Kind::TaskDetail);
        }
        // main_window() must be null again after this, so that the next round's checks cannot pass
        // on this round's window.
        main_window()->close();
        EXPECT_FALSE(main_window());
    }
}

// The demo program's start with composers recorded instead of opened.
struct DemoStart {
    // `more`: further demo options ("--demo-theme", "dark").
    explicit DemoStart(const std::string& view = "inbox", const std::vector<std::string>& more = {}) {
        qui::testing::ensure_app();
        // The callbacks keep a pointer to this object, so a DemoStart has to stay where it was
        // built and must not be copied or moved.
        services.make_demo_folder = [this]() -> Result<std::filesystem::path> { return folder.path(); };
        services.seed_demo_data = seed_demo_data;
        services.hooks.open_composer = [this](Shell&, const ComposerRequest& r) { composers.push_back(r); };
        std::vector<std::string> args{"quillery", "--demo", "--demo-view", view};
        // Further options follow the view; {"--demo-size", "1280x800"} ends up as two separate
        // arguments, as a command line would give them.
        args.insert(args.end(), more.begin(), more.end());
        auto startup = prepare_startup(*parse_command_line(args), services);
        EXPECT_TRUE(startup);
        app = open_main_window(std::move(*startup));
    }
    // Members are destroyed from the last to the first, so this object's hold on the app is
    // released before the folder with its files goes.
    TempFolder folder;
    ProgramServices services;
    std::vector<ComposerRequest> composers;
    std::shared_ptr<MailApp> app;
};

TEST(ProgramStartWindow, AMailtoLinkOpensAComposerAfterTheClickAndOtherLinksGoToTheDesktop) {
    DemoStart start;
    std::vector<std::string> desktop;
    // Replaces the process-wide opener, so links that would go to the desktop are recorded here in
    // the order they come.
    qui::App::get().set_global(std::make_shared<WebLinkOpener>(
        WebLinkOpener{[&desktop](const std::string& link) { desktop.push_back(link); }}));
    // The capital scheme must be recognised as mailto, and "Ciao%20a%20te" must arrive decoded as
    // "Ciao a te".
    open_mail_link("MAILTO:giulia@esempio.it?cc=marco@esempio.it&subject=Ciao%20a%20te&body=Riga", *main_window());
    EXPECT_TRUE(start.composers.empty()) << "the composer opens once the click is handled";
    // Runs the work that open_mail_link left for the event loop, which is where the composer is
    // requested.
    QCoreApplication::processEvents();
    ASSERT_EQ(start.composers.size(), 1u);
    EXPECT_EQ(start.composers[0].to, std::optional<std::string>("giulia@esempio.it"));
    EXPECT_EQ(start.composers[0].subject, std::optional<std::string>("Ciao a te"));
    EXPECT_EQ(start.composers[0].body, std::optional<std::string>("Riga"));

    open_mail_link("tel:+39 06 1234 5678", *main_window());
    open_mail_link("https://esempio.it/a", *main_window());
    EXPECT_EQ(desktop, (std::vector<std::string>{"tel:+39 06 1234 5678", "https://esempio.it/a"}));

    // A link clicked while the main window closes opens nothing.
    open_mail_link("mailto:anna@esempio.it", *main_window());
    // Closes the window between the click and the event loop's turn. The count stays at 1, so the
    // request still waiting for the closed window is dropped.
    main_window()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(start.composers.size(), 1u);
    // The recording opener refers to the local list above; it must not stay global after the test
    // has ended.
    qui::App::get().set_global(std::make_shared<WebLinkOpener>());
}

// Counts the program's requests to quit (the event quitting sends).
class QuitRequests final : public QObject {
public:
    // A filter on the application object sees events before their receivers do, so nothing else
    // has to cooperate. It is removed in the destructor.
    QuitRequests() { QCoreApplication::instance()->installEventFilter(this); }
    ~QuitRequests() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Quit) ++count;
        // Lets the event go on, so a counted request to quit still ends the event loop.
        return false;
    }
};

TEST(ProgramStartWindow, TheProgramQuitsWhenItsLastWindowClosesWhateverItsKind) {
    // As in the program, which decides itself when it ends.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    DemoStart start("access-code");
    qui::Window* banner = nullptr;
    // Looks for a visible window other than the main one. App windows without a native window, or
    // with a hidden one, are passed over.
    for (qui::Window* open : qui::App::get().windows())
        if (open != main_window() && open->native_window() && open->native_window()->isVisible()) banner = open;
    ASSERT_TRUE(banner) << "the access banner is open beside the main window";
    QuitRequests quits;
    // Minus one means that the step was never reached, so the check for 0 below cannot pass by
    // accident.
    int quits_with_the_banner_open = -1;
    bool timed_out = false;
    // Nothing runs until exec starts. Then the zero timers fire in the order they were queued:
    // this one closes the main window, and the next one only queues a third, which therefore comes
    // after the check that the closing asked for.
    QTimer::singleShot(0, [] { main_window()->close(); });
    // Queued after the check that the main window's closing asks for.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            // Read before the banner closes, so it holds only what closing the main window caused.
            quits_with_the_banner_open = quits.count;
            banner->close();
        });
    });
    // Only a guard against a program that never quits.
    QTimer::singleShot(20'000, [&] {
        timed_out = true;
        // Ends the loop without counting as success: timed_out is already set, and the check after
        // the loop reports it.
        QCoreApplication::exit(1);
    });
    QCoreApplication::exec();
    EXPECT_EQ(quits_with_the_banner_open, 0) << "closing the main window while the banner is open ends nothing";
    // At least one, because the quit event may be sent more than once while the program ends.
    EXPECT_GE(quits.count, 1) << "closing the banner, the last window, ends the program";
    EXPECT_FALSE(timed_out);
    // Puts back Qt's default, as the setting holds for the whole process and later tests.
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

// An address goes one of three ways: https to the web opener, mailto to a composer whatever its
// case, and the javascript and file addresses to neither. Comparing the full list of opened links
// shows that those two were dropped.
TEST(ProgramStartWindow, LinksOpenOnlyWebAndMailAddresses) {
    std::vector<std::string> opened;
    ShellHarness h(true, std::nullopt, [&](MailAppOptions& o) {
        o.hooks.open_web_link = [&](const std::string& url) { opened.push_back(url); };
    });
    h.app->open_url("https://esempio.it/a");
    h.app->open_url("javascript:alert(1)");
    h.app->open_url("file:///etc/passwd");
    h.app->open_url("MAILTO:giulia@esempio.it?subject=Ciao%20a%20te&body=Riga");
    EXPECT_EQ(opened, std::vector<std::string>{"https://esempio.it/a"});
    // Unlike open_mail_link, open_url has made the request by the time it returns, so no events
    // are processed here.
    ASSERT_EQ(h.composers.size(), 1u);
    EXPECT_EQ(h.composers[0].to, std::optional<std::string>("giulia@esempio.it"));
    EXPECT_EQ(h.composers[0].subject, std::optional<std::string>("Ciao a te"));
    EXPECT_EQ(h.composers[0].body, std::optional<std::string>("Riga"));
}

// Events as the platform would send them to the main window.
void press(qui::Window& window, const std::string& keystroke) {
    // The key is followed by a draw, so callers can look at its effect at once.
    window.dispatch_key_down({*qui::Keystroke::parse(keystroke), false});
    window.draw();
}
void hover(qui::Window& window, const std::string& id) {
    window.draw();
    const auto bounds = window.bounds_of(id);
    // A failed ASSERT leaves only this helper, not the test that called it; the id in the message
    // tells which element was missing.
    ASSERT_TRUE(bounds) << id;
    window.dispatch_mouse_move({bounds->center(), std::nullopt, {}});
    window.draw();
}
void click(qui::Window& window, const std::string& id) {
    window.draw();
    const auto bounds = window.bounds_of(id);
    ASSERT_TRUE(bounds) << id;
    const QPointF at = bounds->center();
    // Moves the pointer there first, as a real mouse would, so hover effects are in place before
    // the press.
    window.dispatch_mouse_move({at, std::nullopt, {}});
    window.dispatch_mouse_down({at, qui::MouseButton::Left, {}, 1});
    window.dispatch_mouse_up({at, qui::MouseButton::Left, {}, 1});
    window.draw();
}
// The three weights add up to 1, so black gives 0 and white 1; a grey of 128 in each channel gives
// about 0.5.
double lightness(QRgb c) { return (0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c)) / 255.0; }
// The lightest and the darkest pixel of a part of the picture.
std::pair<double, double> lightness_range(const QImage& image, QRectF area) {
    // Starts with the limits the wrong way round, so the first pixel sets both. An area outside
    // the picture has no pixels and comes back as {0, 1}.
    double light = 0, dark = 1;
    const QRect r = area.toAlignedRect().intersected(image.rect());
    // QRect's bottom and right are the last pixels inside, hence the inclusive comparisons: a
    // one-pixel area gives one round.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const double l = lightness(image.pixel(x, y));
            light = std::max(light, l);
            dark = std::min(dark, l);
        }
    return {light, dark};
}

// The bar and its menus take the theme's colours; an item that cannot act
// in the main window (no composer to save, no update feed to ask) is shown
// disabled and a click on it does nothing.
TEST(ProgramStartWindow, TheMenuBarWearsTheThemeAndOffersOnlyWhatCanRun) {
    ::unsetenv("QUILLERY_UPDATE_FEED");
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The language is fixed because the names below are compared as English text.
        DemoStart start("inbox", {"--demo-theme", dark ? "dark" : "light", "--demo-language", "en"});
        qui::Window& window = *main_window();
        window.draw();
        press(window, "f10");
        ASSERT_TRUE(start.app->menu_bar->is_shown());
        click(window, "menu-bar-title-2");
        ASSERT_TRUE(window.find_element("menu-panel"));
        const auto name = [&](const std::string& id) {
            const auto* element = window.find_element(id);
            return element ? element->interactivity_if_any()->accessible_name.toStdString() : std::string("(none)");
        };
        EXPECT_EQ(name("menu-bar-title-2"), "Edit");
        EXPECT_EQ(name("menu-item-2-0"), "Undo");

        const QImage picture = window.render_image();
        const QRectF panel = *window.bounds_of("menu-panel");
        // Samples a spot 2 pixels in from the left edge at half height, to read the panel's
        // background and not its text.
        const auto [panel_light, panel_dark] = lightness_range(picture, QRectF(panel.left() + 2, panel.center().y(), 1, 1));
        // This area holds both the bar and the title's letters, so in the dark theme its lightest
        // pixel stands for the text, and in the light theme its darkest does.
        const auto [title_light, title_dark] = lightness_range(picture, *window.bounds_of("menu-bar-title-1"));
        if (dark) {
            EXPECT_LT(panel_light, 0.3) << "the open menu is dark";
            EXPECT_GT(title_light, 0.6) << "the titles are light on the dark bar";
        } else {
            EXPECT_GT(panel_dark, 0.85);
            EXPECT_LT(title_dark, 0.4);
        }

        hover(window, "menu-bar-title-1");  // an open bar follows the pointer
        const auto disabled = [&](const std::string& id) {
            const auto* element = window.find_element(id);
            return element && element->interactivity_if_any()->accessible.disabled;
        };
        // Items are numbered from 0 within their menu. Checking the name first shows that the
        // number still points at the item whose state is tested next.
        EXPECT_EQ(name("menu-item-1-1"), "Save draft");
        EXPECT_TRUE(disabled("menu-item-1-1")) << "no composer has the focus";
        EXPECT_FALSE(disabled("menu-item-1-0"));
        hover(window, "menu-bar-title-0");
        EXPECT_EQ(name("menu-item-0-1"), "Check for updates…");
        EXPECT_TRUE(disabled("menu-item-0-1")) << "no update feed is configured";
        click(window, "menu-item-0-1");
        EXPECT_TRUE(start.app->menu_bar->is_shown()) << "a disabled item does not run";
        EXPECT_FALSE(start.app->update_status) << "nothing was asked";

        // With a feed, the check is offered.
        ::setenv("QUILLERY_UPDATE_FEED", "https://updates.esempio.it/feed.json", 1);
        // Changing the environment tells the window nothing, so it is notified and drawn again to
        // bring the item's state up to date.
        window.notify();
        window.draw();
        EXPECT_FALSE(disabled("menu-item-0-1"));
        ::unsetenv("QUILLERY_UPDATE_FEED");
        window.close();
    }
}

// The field ends before the caption buttons at every width: a press near
// its right end opens the search, it never minimises the window.
TEST(ProgramStartWindow, TheTopSearchFieldEndsBeforeTheCaptionButtons) {
    for (const char* size : {"1080x640", "1180x700", "1280x800", "1600x1000", "2400x1200"}) {
        DemoStart start("inbox", {"--demo-size", size});
        qui::Window& window = *main_window();
        for (const Section& section : {Section::inbox(), Section::home(), Section::settings(SettingsPage::General)}) {
            SCOPED_TRACE(std::string(size) + " " + std::to_string(static_cast<int>(section.kind)));
            start.app->navigate(section);
            window.draw();
            const auto field = window.bounds_of("top-search");
            const auto minimise = window.bounds_of("win-min");
            ASSERT_TRUE(field && minimise);
            // The gap of at least 4 pixels and the press 3 pixels inside the field put the pointer
            // 7 or more pixels to the left of the minimise button.
            EXPECT_LE(field->right(), minimise->left() - 4);
            EXPECT_GE(field->width(), 160);
            const QPointF near_end(field->right() - 3, field->center().y());
            window.dispatch_mouse_move({near_end, std::nullopt, {}});
            window.dispatch_mouse_down({near_end, qui::MouseButton::Left, {}, 1});
            window.dispatch_mouse_up({near_end, qui::MouseButton::Left, {}, 1});
            window.draw();
            EXPECT_TRUE(start.app->palette.open);
            EXPECT_FALSE(window.native_window()->windowStates() & Qt::WindowMinimized);
            // Closes the search so that the next section starts without it; otherwise the check
            // that it opened could pass on the old one.
            press(window, "escape");
            EXPECT_FALSE(start.app->palette.open);
        }
        window.close();
    }
}

}  // namespace
}  // namespace quillery::test
