// The composer window as the user meets it, in both appearances, in Italian
// and English: a reply and a forward with their quoted mail, the recipient
// proposals, the sender picker, an attachment, every dialog, the send-later
// menu and its picker. The layout check finds no text that overprints, no
// text cut short without an ellipsis and nothing out of scrolling's reach;
// a picture of each is kept.
#include "composer/composer.h"
#include "composer_shell.h"
#include "i18n/translator.h"
#include "input/text_input_actions.h"
#include "qui/app.h"
#include "qui/layout_check.h"
#include "qui/platform_input.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace composer_dialog;

constexpr const char* kQuotedBody =
    "Buongiorno,\n\nvi mando in allegato il preventivo per il rifacimento del sito, con le tre proposte di cui "
    "avevamo parlato al telefono.\nLa prima comprende solo le pagine principali; la seconda aggiunge il negozio; "
    "la terza anche la gestione dei contenuti.\n\nFatemi sapere quale preferite.\n\nLuca Ferri\nStudio Ferri";

// A shell whose store knows a few contacts and whose message to answer has a body.
struct LayoutShell : OpenShell {
    LayoutShell() : OpenShell(2) {
        MailMessage original = sample_message(inbox, 7, "Preventivo per il nuovo sito");
        original.id = "m7";
        original.fromName = "Luca Ferri";
        original.fromAddress = "luca@esempio.it";
        std::vector<MailMessage> mail{original};
        std::int64_t uid = 20;
        for (const auto& [name, address] : {std::pair{"Giulia Bianchi", "giulia.bianchi@studio-bianchi.it"},
                                            std::pair{"Giuliano Verdi", "giuliano@verdi.it"},
                                            std::pair{"Giulio Conti", "giulio.conti@esempio.it"}}) {
            MailMessage m = sample_message(inbox, uid++);
            m.fromName = name;
            m.fromAddress = address;
            mail.push_back(std::move(m));
        }
        EXPECT_TRUE(shell.store->upsert_messages(mail));
        EXPECT_TRUE(shell.store->save_message_body("m7", std::string(kQuotedBody), std::nullopt, {}));
        shell.settle();
    }
    qui::testing::PlatformInput input() {
        return qui::testing::PlatformInput(window->window(), [this] {
            shell.manual.run_all();
            window->draw();
        });
    }
};

struct Scene {
    std::string name;
    ComposerKind kind;
    std::function<void(LayoutShell&)> act;
};

ComposerRequest request_for(ComposerKind kind) {
    ComposerRequest request;
    request.kind = kind;
    if (kind != ComposerKind::New) request.message_id = "m7";
    return request;
}

void show_dialog(LayoutShell& s, ComposerDialog dialog) {
    s.composer->dialog = std::move(dialog);
    s.composer->notify();
    s.window->draw();
}

// Opens the quoted mail the way the user does, when it is folded.
void show_quoted(LayoutShell& s) {
    if (!s.composer->show_quoted) s.input().click("composer-quoted-toggle");
    EXPECT_TRUE(s.window->find("composer-quoted"));
}

std::vector<Scene> scenes() {
    std::vector<Scene> all{
        {"reply", ComposerKind::Reply, show_quoted},
        {"forward", ComposerKind::Forward, show_quoted},
        {"suggestions", ComposerKind::New,
         [](LayoutShell& s) {
             focus_recipient_input(*s.composer->to, s.window->window());
             s.window->render();  // painting hands the focused input the typing
             s.input().type("giu");
             EXPECT_TRUE(s.window->find("recipient-suggestion-2"));
         }},
        {"sender-picker", ComposerKind::New, [](LayoutShell& s) { s.input().click("composer-sender-trigger"); }},
        {"attachment", ComposerKind::New,
         [](LayoutShell& s) {
             s.composer->attachments.push_back({"/tmp/preventivo.pdf", "Preventivo sito e logo, versione finale.pdf", 245760});
             s.composer->notify();
         }},
        {"send-later-menu", ComposerKind::Reply, [](LayoutShell& s) { s.input().click("composer-later-trigger"); }},
    };
    const std::pair<std::string, ComposerDialog> dialogs[] = {
        {"missing-attachment", MissingAttachment{}},
        {"no-subject", NoSubject{}},
        {"demo-send", DemoSend{}},
        {"close-prompt", SaveDraftPrompt{}},
        {"message", send_failure(tr("Il server SMTP ha rifiutato il messaggio"))},
        {"send-later-picker", SendLater{}},
    };
    for (const auto& [name, dialog] : dialogs)
        all.push_back({"dialog-" + name, ComposerKind::Reply, [dialog](LayoutShell& s) { show_dialog(s, dialog); }});
    return all;
}

struct Look {
    bool dark;
    std::string language;
};

void PrintTo(const Look& look, std::ostream* out) { *out << look.language << (look.dark ? " dark" : " light"); }

class ComposerLayout : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override { bind_text_input_keys(qui::App::get().keymap()); }
    void TearDown() override { install_catalog(load_catalog("it")); }
};

TEST_P(ComposerLayout, NothingOverprintsIsCutOrOutOfReach) {
    const Look& look = GetParam();
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        LayoutShell s;
        // As a language preference applies: the catalogue, and the language the composer copies.
        s.shell.app->preferences.language = look.language;
        install_catalog(load_catalog(look.language));
        s.open(request_for(scene.kind), look.dark);
        scene.act(s);
        const auto faults = qui::testing::check_layout(s.window->window());
        EXPECT_TRUE(faults.empty()) << qui::testing::describe(faults);
        s.save(QString::fromStdString("composer-" + scene.name + "-" + look.language + (look.dark ? "-dark" : "-light")));
    }
}

std::string look_name(const ::testing::TestParamInfo<Look>& look) {
    return look.param.language + (look.param.dark ? "_dark" : "_light");
}

INSTANTIATE_TEST_SUITE_P(Looks, ComposerLayout,
                         ::testing::Values(Look{false, "it"}, Look{true, "it"}, Look{false, "en"}, Look{true, "en"}), look_name);

}  // namespace
}  // namespace quillery::test
