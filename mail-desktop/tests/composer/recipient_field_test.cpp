// The recipient field against a real store: chips, the contact proposals
// that come back from the background query, the keys of the input, leaving
// the field, and pictures of chips and proposals in both appearances.
#include "composer/recipient_addresses.h"
#include "composer/recipient_field.h"
#include "composer_window.h"
#include "input/text_input_actions.h"
#include "qui/app.h"
#include "view_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillery::test {
namespace {

// Drives a recipient field in a real window, with contacts taken from the senders of messages in
// an in-memory store. Typed text starts a background query on a manual executor, so a test decides
// when the answer arrives; the fixture's type, paste and press let it finish and then draw. A
// subscription counts the change events, while chips, input text and proposals are read from the
// field itself. Giulia sends two messages and the others one, which is what ranks her first.
MailArchive contact_store() {
    MailArchive store = memory_store();
    EXPECT_TRUE(store.upsert_account(sample_account("a")));
    const Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    EXPECT_TRUE(store.upsert_folder(inbox));
    std::vector<MailMessage> messages;
    const std::pair<const char*, const char*> senders[] = {
        {"Giulia Bianchi", "giulia@studio-bianchi.it"}, {"Giulia Bianchi", "giulia@studio-bianchi.it"},
        {"Giuliano Verdi", "giuliano@verdi.it"},        {"Io", "a@esempio.it"},
        {"Marco Neri", "marco@neri.it"},
    };
    // Separate uids keep Giulia's two mails apart as two messages.
    std::int64_t uid = 1;
    for (const auto& [name, address] : senders) {
        MailMessage m = sample_message(inbox, uid++);
        m.fromName = name;
        m.fromAddress = address;
        messages.push_back(std::move(m));
    }
    EXPECT_TRUE(store.upsert_messages(messages));
    return store;
}

std::vector<std::string> addresses(const std::vector<MailAddress>& list) {
    std::vector<std::string> out;
    for (const MailAddress& a : list) out.push_back(a.address);
    return out;
}

// Builds the store, the field and a focused window anew for each test. The dark flag comes in
// through the constructor because SetUp, which takes no arguments, needs it to make the window.
class RecipientFieldTest : public ::testing::Test {
protected:
    explicit RecipientFieldTest(bool dark = false) : dark_(dark) {}

    void SetUp() override {
        bind_text_input_keys(qui::App::get().keymap());
        field = new_recipient_field(contact_store(), {"a@esempio.it"}, "Nome o indirizzo", manual.executor());
        changes = field->subscribe([this](const RecipientsChanged&) { ++changed; });
        window = std::make_unique<PartWindow>(
            [this](qui::Window& w) {
                return qui::into_element(qui::div().w(420).self_start().flex().child(render_recipient_field(field, w)));
            },
            dark_);
        // Comes after the window is built, since the focus belongs to that window; the keys typed
        // later need it to reach the input.
        focus_recipient_input(*field, window->window());
        // Painting hands the focused input to the input method.
        (*window)->render();
    }

    // Types, lets the background query answer, and draws.
    void type(const QString& text) {
        (*window)->type(text);
        manual.run_all();
        (*window)->draw();
    }
    // The whole text at once, as a paste replaces it.
    void paste(const std::string& text) {
        // Replaces the input's whole content, so text left from an earlier step is gone, unlike
        // with type, which adds to it.
        field->input->set_input_text(text);
        manual.run_all();
        (*window)->draw();
    }
    void press(const std::string& key) {
        (*window)->press(key);
        // Runs after the key has been handled, so the key itself acts on the state before any
        // waiting answer.
        manual.run_all();
        (*window)->draw();
    }

    // Declared first and therefore destroyed last: the window, the subscription and the field go
    // before the executor the field was given.
    ManualExecutor manual;
    RecipientFieldHandle field;
    qui::Subscription changes;
    int changed = 0;
    std::unique_ptr<PartWindow> window;

private:
    bool dark_;
};

// The highlight starts on the first of two proposals and wraps both ways: down goes to 1, down
// again to 0, up to 1. Enter then takes Giuliano, clears the typed "giu" and counts as one change.
TEST_F(RecipientFieldTest, EnterTakesTheHighlightedContactNotTheTypedText) {
    type("giu");
    ASSERT_EQ(addresses(field->suggestions),
              (std::vector<std::string>{"giulia@studio-bianchi.it", "giuliano@verdi.it"}));
    EXPECT_TRUE((*window)->find("recipient-suggestion-1"));
    press("down");
    press("down");
    EXPECT_EQ(field->highlighted, 0u);
    press("up");
    EXPECT_EQ(field->highlighted, 1u);
    press("enter");
    EXPECT_EQ(addresses(field->chips), std::vector<std::string>{"giuliano@verdi.it"});
    EXPECT_EQ(field->input->text(), "");
    EXPECT_FALSE(field->suggestions_open);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE((*window)->find("recipient-chip-0"));
    EXPECT_FALSE((*window)->find("recipient-suggestion-0"));
    // Chips and the user's own addresses are never proposed again.
    type("i");
    // "i" also fits Giuliano and the user's own address; the first is already a chip and the
    // second is excluded.
    EXPECT_EQ(addresses(field->suggestions), (std::vector<std::string>{"giulia@studio-bianchi.it", "marco@neri.it"}));
}

TEST_F(RecipientFieldTest, EscapeClosesTheListAndTypingOpensItAgain) {
    type("gi");
    EXPECT_TRUE(field->suggestions_open);
    press("escape");
    EXPECT_FALSE((*window)->find("recipient-suggestion-0"));
    // With the list closed the arrow does nothing. In an open list of two, up would have wrapped
    // the highlight from 0 to 1.
    press("up");
    EXPECT_EQ(field->highlighted, 0u);
    type("u");
    EXPECT_TRUE((*window)->find("recipient-suggestion-0"));
}

// The two characters are wildcards in an SQL LIKE pattern. Typed alone they act like a search for
// nothing in particular, led by the most frequent sender, and the user's own address still stays
// out.
TEST_F(RecipientFieldTest, WildcardsAloneProposeTheMostUsedContacts) {
    type("%_");
    ASSERT_FALSE(field->suggestions.empty());
    EXPECT_EQ(field->suggestions.front().address, "giulia@studio-bianchi.it");
    EXPECT_EQ(std::ranges::count(addresses(field->suggestions), std::string("a@esempio.it")), 0);
}

// The focus matters because leaving the input commits what was typed, which would mix a second
// commit into the click.
TEST_F(RecipientFieldTest, ClickingAProposalAddsItAndKeepsTheFocus) {
    type("marco");
    (*window)->click("recipient-suggestion-0");
    (*window)->draw();
    EXPECT_EQ(addresses(field->chips), std::vector<std::string>{"marco@neri.it"});
    EXPECT_TRUE(recipient_input_focused(*field, window->window()));
}

TEST_F(RecipientFieldTest, SeparatorsAndEnterCommitTypedAddressesAndDropTheRest) {
    struct Case {
        const char* pasted;
        bool enter;
        std::vector<std::string> chips;
        const char* left;
    };
    const Case cases[] = {
        {"nuovo@altrove.it,", false, {"nuovo@altrove.it"}, ""},
        {"uno@x.it; due@y.it,", false, {"uno@x.it", "due@y.it"}, ""},
        {"uno@x.it; due@y.it", false, {}, "uno@x.it; due@y.it"},
        {"uno@x.it; due@y.it, ", false, {}, "uno@x.it; due@y.it, "},
        {"tre@z.it, parola", true, {"tre@z.it"}, ""},
        {"Anna Rossi <ANNA@Rossi.IT>", true, {"anna@rossi.it"}, ""},
        {"a.b@localhost;", false, {"a.b@localhost"}, ""},
        {"uno@x.it, UNO@x.it,", false, {"uno@x.it"}, ""},
    };
    for (const Case& c : cases) {
        // Empties the field between rows; the counter is reset afterwards so that this clearing is
        // not counted.
        field->set_recipients_text("");
        changed = 0;
        paste(c.pasted);
        if (c.enter) press("enter");
        EXPECT_EQ(addresses(field->chips), c.chips) << c.pasted;
        EXPECT_EQ(field->input->text(), c.left) << c.pasted;
        // One commit is one event however many chips it makes, so a row with two addresses still
        // expects 1.
        EXPECT_EQ(changed, c.chips.empty() ? 0 : 1) << c.pasted;
    }
}

TEST_F(RecipientFieldTest, TypingAContactsFullAddressAndACommaTakesTheContact) {
    type("Giulia Bianchi");
    paste("giulia@studio-bianchi.it");
    type(",");
    ASSERT_EQ(field->chips.size(), 1u);
    // The chip has the contact's name although only the bare address was in the input when the
    // comma came.
    EXPECT_EQ(field->chips[0].name, "Giulia Bianchi");
    // Committing an address that is already a chip still counts as a change.
    changed = 0;
    paste("giulia@studio-bianchi.it");
    // With the list closed the commit works on the typed text and not on a proposal.
    field->suggestions_open = false;
    EXPECT_TRUE(field->commit_recipients());
    EXPECT_EQ(field->chips.size(), 1u);
    EXPECT_EQ(changed, 1);
}

// An address without a dot in its domain still becomes a chip; it is only coloured as dangerous
// and reported by invalid_recipients, so the user can see and remove it.
TEST_F(RecipientFieldTest, ChipShowsNameAndIsDangerousWhenImplausible) {
    paste("Anna Rossi <ANNA@Rossi.IT>,");
    paste("a.b@localhost,");
    ASSERT_EQ(field->chips.size(), 2u);
    EXPECT_EQ(field->chips[0].name, "Anna Rossi");
    EXPECT_EQ((*window)->find("recipient-chip-0")->style().background, std::optional(current_theme().surface));
    EXPECT_EQ((*window)->find("recipient-chip-1")->style().background, std::optional(current_theme().danger_soft));
    // The same field is passed three times, so its one bad address is listed three times: repeats
    // between the fields are not merged.
    EXPECT_EQ(invalid_recipients(*field, *field, *field),
              (std::vector<std::string>{"a.b@localhost", "a.b@localhost", "a.b@localhost"}));
    (*window)->click("recipient-remove-1");
    EXPECT_EQ(addresses(field->chips), std::vector<std::string>{"anna@rossi.it"});
}

TEST_F(RecipientFieldTest, EnterWithoutAnAddressMarksTheTextUntilTheNextEdit) {
    type("parola");
    field->suggestions_open = false;
    press("enter");
    EXPECT_TRUE(field->invalid);
    EXPECT_EQ(field->input->text(), "parola");
    EXPECT_EQ(changed, 0);
    type("x");
    EXPECT_FALSE(field->invalid);
}

// With "a" in the input, backspace at its start leaves both chips alone. From the end the first
// press deletes the letter and the next one, in an empty input, removes the last chip.
TEST_F(RecipientFieldTest, BackspaceAtTheStartRemovesTheLastChipOnlyWhenEmpty) {
    field->set_recipients_text("uno@x.it, due@y.it");
    // The placeholder is blank while there are chips and comes back once the last one is removed.
    EXPECT_EQ(field->input->placeholder, "");
    type("a");
    press("home");
    press("backspace");
    EXPECT_EQ(field->chips.size(), 2u);
    press("end");
    press("backspace");
    press("backspace");
    EXPECT_EQ(addresses(field->chips), std::vector<std::string>{"uno@x.it"});
    press("backspace");
    EXPECT_TRUE(field->chips.empty());
    EXPECT_EQ(field->input->placeholder, "Nome o indirizzo");
}

// Losing the focus acts like enter while the list is open: the highlighted proposal, here the
// first, is taken and not the typed "giu".
TEST_F(RecipientFieldTest, LeavingTheInputCommitsWhatWasTyped) {
    type("giu");
    window->window().blur();
    EXPECT_EQ(addresses(field->chips), std::vector<std::string>{"giulia@studio-bianchi.it"});
    EXPECT_FALSE(field->suggestions_open);
}

// Types through the window itself, since the fixture's type would let the queries finish. That
// leaves the answer for "giu" waiting while the text grows.
TEST_F(RecipientFieldTest, AnAnswerForAnOlderTextIsNotApplied) {
    (*window)->type("giu");
    (*window)->type("liano");
    manual.run_one();  // the answer for "giu" arrives after "giuliano" was typed
    EXPECT_TRUE(field->suggestions.empty());
    // Enter before the answer for the whole text: the typed text is taken,
    // never a proposal made for an earlier text.
    (*window)->type("@verdi.it");
    // press sends the key before it runs the queue, so enter acts while the answer for the whole
    // address is still waiting.
    press("enter");
    EXPECT_EQ(addresses(field->chips), std::vector<std::string>{"giuliano@verdi.it"});
    EXPECT_TRUE(field->suggestions.empty());
}

TEST_F(RecipientFieldTest, AddressesJoinChipsAndTypedTextOnce) {
    field->set_recipients_text("Anna <anna@x.it>");
    paste("ANNA@x.it, bruno@y.it");
    EXPECT_EQ(addresses(field->recipient_addresses()), (std::vector<std::string>{"anna@x.it", "bruno@y.it"}));
    EXPECT_EQ(field->recipient_list_text(), "Anna <anna@x.it>, bruno@y.it");
    // Both addresses have a plausible shape, so the entry each of the three adds is for text not
    // yet made into chips.
    EXPECT_EQ(invalid_recipients(*field, *field, *field).size(), 3u);
}

// The domain needs a dot, but not at either end and not two in a row. A second @, quotes,
// separators, brackets and blanks are refused, the wide Unicode blank U+2003 included.
TEST(PlausibleAddress, ChecksTheShapeOfAnAddress) {
    const std::pair<const char*, bool> cases[] = {
        {"anna@rossi.it", true},  {"a@b.c", true},          {"@rossi.it", false},     {"anna@rossi", false},
        {"anna@.rossi.it", false}, {"anna@rossi.it.", false}, {"anna@ro..it", false},  {"an@na@rossi.it", false},
        {"an na@rossi.it", false}, {"anna@rossi.it\u2003", false}, {"\"a\"@b.it", false}, {"a;b@c.it", false},
        {"a<b@c.it", false},      {"anna", false},
    };
    for (const auto& [address, expected] : cases) EXPECT_EQ(is_plausible_address(address), expected) << address;
}

class RecipientFieldPictures : public RecipientFieldTest, public ::testing::WithParamInterface<bool> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so it can be read here and
    // handed on.
    RecipientFieldPictures() : RecipientFieldTest(GetParam()) {}
};

TEST_P(RecipientFieldPictures, ChipsAndProposals) {
    field->set_recipients_text("Anna Rossi <anna@rossi.it>, Riccardo Bartolomei Della Valle <riccardo.bartolomei@example.com>");
    paste("a.b@localhost,");
    type("giu");
    const auto popover = (*window)->bounds("recipient-suggestion-0");
    const auto field_bounds = (*window)->bounds("recipient-field");
    // Both bounds are optional; this stops the test before an absent one is read below.
    ASSERT_TRUE(popover && field_bounds);
    // The list has to open below the field and not over it.
    EXPECT_GT(popover->top(), field_bounds->bottom());
    // The second chip has a long name and address, and its width is capped at 320 so that it
    // cannot fill the 420 wide field.
    EXPECT_LE((*window)->bounds("recipient-chip-1")->width(), 320);
    window->save(GetParam() ? "recipient_field_dark" : "recipient_field_light");
}

// Bool() supplies false and true, so the test runs once in the light and once in the dark theme,
// and the file name keeps the two pictures apart.
INSTANTIATE_TEST_SUITE_P(Appearance, RecipientFieldPictures, ::testing::Bool());

}  // namespace
}  // namespace quillery::test
