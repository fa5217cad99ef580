// A user's first day on a real account, as the program runs it on the local
// peers and driven by Qt events sent into its windows: the account added
// through the sheet, the first sync, a message opened and answered, a mail
// sent from the outbox page (each send with its undo-send bar), an end that
// closes the store, a restart and one delivery announced as one.
#include "app/program_end.h"
#include "app/program_start.h"
#include "composer/composer_window.h"
#include "credentials/account_passwords.h"
#include "engine_peers.h"
#include "mime/header_block.h"
#include "qui/app.h"
#include "qui/testing.h"
#include "shell_fixture.h"
#include "ui_queue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <cstdlib>
#include <set>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

void draw(qui::Window& window) {
    for (int i = 0; i < 6 && (window.is_dirty() || !window.root_element()); ++i) window.draw();
}

void send_event(qui::Window& window, QEvent& event) { QCoreApplication::sendEvent(window.native_window(), &event); }

// A press and release at the middle of the element, as the platform sends them.
void click(qui::Window& window, const std::string& id) {
    draw(window);
    const auto bounds = window.bounds_of(id);
    ASSERT_TRUE(bounds) << "no element " << id;
    const QPointF at = bounds->center();
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    send_event(window, press);
    send_event(window, release);
    draw(window);
}

void key(qui::Window& window, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    window.render_image();  // a focused input takes typing once it has been painted
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    send_event(window, press);
    send_event(window, release);
    draw(window);
}

void type(qui::Window& window, const QString& text) {
    for (const QChar c : text) key(window, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// The program as its start makes it, outside demo mode, on the data folder
// the environment names; background work and timers wait for the test.
class Program {
public:
    Program() {
        qui::testing::ensure_app();
        ProgramServices services;
        services.hooks.open_composer = open_program_composer_window;
        services.hooks.post_notification = [this](const DesktopNotification& note) { notices.push_back(note); };
        auto options = parse_command_line({"quillery"});
        auto startup = options ? prepare_startup(*options, services) : Result<StartupOptions>(fail(options.error()));
        if (!startup) throw std::runtime_error(startup.error().full());
        store_.emplace(startup->store);
        startup->executor = manual.executor();
        startup->executor.to_ui = [ui = ui_](std::function<void()> fn) { ui->push(std::move(fn)); };
        app = open_main_window(std::move(*startup));
        if (!app) throw std::runtime_error("no main window");
        settle();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    qui::Window& window() { return *main_window(); }
    // Runs what the UI thread was handed, one post at a time, with the
    // background work running as soon as it is started, as threads do; then
    // draws (a drawn view may start more work, a list query say), until
    // nothing is left.
    void settle() {
        for (int round = 0; round < 8; ++round) {
            do manual.run_all();
            while (ui_->run_one());
            for (qui::Window* open : qui::App::get().windows()) draw(*open);
            if (manual.pending_work() == 0) return;
        }
    }
    void pass(std::chrono::milliseconds time) {
        manual.advance(time);
        settle();
    }
    // Waits, at most `timeout`, until a thread of the program posts to the UI.
    bool posted(std::chrono::milliseconds timeout) { return ui_->wait(timeout); }
    // The composer window opened last.
    qui::Window& composer() {
        qui::Window* last = nullptr;
        for (qui::Window* open : qui::App::get().windows())
            if (open != main_window()) last = open;
        if (!last) throw std::runtime_error("no composer window");
        draw(*last);
        return *last;
    }
    bool shows(const std::string& id) {
        settle();
        return window().find_element(id) != nullptr;
    }
    // The main window closes and the program ends its work as after its run loop.
    void end() {
        for (qui::Window* open : std::vector<qui::Window*>(qui::App::get().windows()))
            if (open != main_window()) open->close();
        if (main_window()) main_window()->close();
        QCoreApplication::processEvents();
        app.reset();
        end_program_work(*store_, 10s);
    }

    ManualExecutor manual;
    std::shared_ptr<MailApp> app;
    std::vector<DesktopNotification> notices;

private:
    std::shared_ptr<UiQueue> ui_ = std::make_shared<UiQueue>();
    std::optional<MailArchive> store_;
};

class FirstDay : public quillery::testing::EngineTest {
protected:
    FirstDay() {
        std::filesystem::create_directory(data_);
        std::filesystem::permissions(data_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        ::setenv("QUILLERY_DATA_DIR", data_.c_str(), 1);
        ::unsetenv("QUILLERY_DB_PATH");
        ::unsetenv("OSTREL_DB_PATH");
    }
    ~FirstDay() override {
        ::unsetenv("QUILLERY_DATA_DIR");
        for (const std::string& id : added_) (void)delete_account_password(id);
    }
    // A message from Bob `hours` ago, unread in Alice's inbox.
    void deliver(const std::string& subject, int hours, int n) {
        const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-3600LL * hours);
        peers_.deliver("alice", "From: Bob <bob@example.test>\r\nTo: Alice <alice@example.test>\r\nSubject: " +
                                    subject + "\r\nMessage-ID: <giorno-" + std::to_string(n) +
                                    "@example.test>\r\nDate: " + when.toString(Qt::RFC2822Date).toStdString() +
                                    "\r\n\r\nCiao Alice, ecco il messaggio " + std::to_string(n) + ".\r\n");
    }
    std::set<std::string> inbox_subjects(const std::string& user) {
        std::set<std::string> out;
        for (const auto& header : server_messages(user, "INBOX"))
            out.insert(mime::first_header_value(header.header, "Subject").value_or(std::nullopt).value_or(""));
        return out;
    }
    void add_account_through_the_sheet(Program& program) {
        qui::Window& w = program.window();
        click(w, "nav-add-account");
        type(w, "IMAP");
        key(w, Qt::Key_Return);  // the first match: the provider "IMAP" names
        program.settle();
        ASSERT_EQ(program.app->account_form.chosen_provider, MailProvider::custom);
        click(w, "add-account-email");
        type(w, "alice@example.test");
        const Account server = peers_.account("alice");
        const std::vector<QString> after_tabs{"alice-secret", "Alice Verdi", "", "", "alice",
                                              QString::fromStdString(server.imapHost),
                                              QString::number(server.imapPort),
                                              QString::fromStdString(server.smtpHost), QString::number(server.smtpPort)};
        for (const QString& text : after_tabs) {
            key(w, Qt::Key_Tab);
            if (text.isEmpty()) continue;
            key(w, Qt::Key_A, Qt::ControlModifier);  // replaces what the form filled in
            type(w, text);
        }
        key(w, Qt::Key_Return);
        program.settle();  // the connection test, the account stored, the first sync
        ASSERT_EQ(program.app->accounts.size(), 1u) << (program.app->account_form.add_error
                                                            ? *program.app->account_form.add_error
                                                            : std::string("no error shown"));
        added_.push_back(program.app->accounts.front().id);
    }

    std::filesystem::path data_ = folder_ / "data";
    std::vector<std::string> added_;
};

TEST_F(FirstDay, AddSyncReplySendFromTheOutboxRestartAndOneDeliveryAnnouncedOnce) {
    for (int n = 0; n < 6; ++n) deliver("Messaggio " + std::to_string(n), 2 * n + 1, n);  // unread, all of today
    {
        Program program;
        add_account_through_the_sheet(program);
        qui::Window& w = program.window();
        ASSERT_TRUE(program.shows("message-row-5")) << "the first sync lists the inbox";
        EXPECT_TRUE(program.notices.empty()) << "a first sync announces nothing";

        click(w, "message-row-1");
        program.settle();
        click(w, "reader-reply");
        type(program.composer(), "Grazie, a domani.");
        click(program.composer(), "composer-send");
        program.settle();
        EXPECT_TRUE(program.shows("undo-send")) << "undo bar after the reply";
        click(w, "nav-outbox");
        program.pass(5s);
        ASSERT_TRUE(program.app->toast);
        EXPECT_EQ(program.app->toast->text, "Messaggio inviato");
        EXPECT_TRUE(inbox_subjects("bob").contains("Re: Messaggio 1"));

        ASSERT_TRUE(program.shows("outbox-page"));
        key(w, Qt::Key_N, Qt::ControlModifier);
        qui::Window& composer = program.composer();
        type(composer, "bob@example.test");
        key(composer, Qt::Key_Return);
        click(composer, "composer-subject-input");
        type(composer, "Dalla pagina In uscita");
        click(composer, "composer-body");
        type(composer, "Ciao Bob.");
        click(composer, "composer-send");
        program.settle();
        EXPECT_TRUE(program.shows("undo-send")) << "undo bar for a send from the outbox page";
        ASSERT_EQ(program.app->outbox.items.size(), 1u);
        EXPECT_TRUE(program.shows("outbox-row-" + program.app->outbox.items.front().id)) << "the page lists it";
        program.pass(5s);
        EXPECT_TRUE(inbox_subjects("bob").contains("Dalla pagina In uscita"));
        EXPECT_TRUE(program.notices.empty());
        program.end();
    }
    EXPECT_FALSE(std::filesystem::exists(data_ / "mail.sqlite-wal")) << "the store was closed at the end";

    Program program;
    ASSERT_EQ(program.app->accounts.size(), 1u);
    // A delivery before the watcher reached IDLE is part of its starting
    // state: deliver again until the change comes in.
    int delivered = 0;
    bool woke = false;
    while (delivered < 20 && !woke) {
        deliver("Dopo il riavvio", 0, 100 + delivered++);
        woke = program.posted(5s);
    }
    ASSERT_TRUE(woke);
    program.settle();
    program.pass(400ms);
    ASSERT_EQ(program.notices.size(), 1u);
    if (delivered == 1) {
        EXPECT_EQ(program.notices[0].title, "Bob");
        EXPECT_EQ(program.notices[0].body.rfind("Dopo il riavvio", 0), 0u) << program.notices[0].body;
    } else {
        EXPECT_EQ(program.notices[0].title, std::to_string(delivered) + " nuovi messaggi");
    }
    program.end();
}

}  // namespace
}  // namespace quillery::test
