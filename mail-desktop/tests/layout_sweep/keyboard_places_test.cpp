// The keyboard walk (keyboard_walk.h) through the places no demo view opens
// on: the sheets and confirmations opened from the views, the add-account
// form, the composer's dialogs and the reader with a message open.
#include "app/mail_app.h"
#include "composer/composer.h"
#include "composer/composer_dialog.h"
#include "keyboard_walk.h"

#include <functional>
#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

// One test parameter: the program starts in view with these options, then open brings up what is
// to be walked.
struct Place {
    std::string name, view;
    std::vector<std::string> options;
    std::function<void(DemoProgram&)> open;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }

// Takes a function, not a finished SheetKind, because the list of places is built before any
// program runs and the ids come from its data.
std::function<void(DemoProgram&)> sheet(std::function<SheetKind(MailApp&)> kind) {
    return [kind](DemoProgram& program) { program.app().open_sheet(kind(program.app())); };
}

std::function<void(DemoProgram&)> confirmation(std::function<ConfirmKind(MailApp&)> kind) {
    return sheet([kind](MailApp& app) { return SheetKind::confirmation(kind(app)); });
}

// The first provider's form, and the advanced one beyond it.
void provider_form(DemoProgram& program, bool advanced) {
    for (const std::string& id : ids_ending_with(program.main(), ""))
        if (id.starts_with("provider-") && !id.starts_with("provider-search")) {
            // The search field's id also starts with "provider-", hence the exclusion above.
            program.click(program.main(), id);
            // The ids were collected before the click and may no longer match what is drawn.
            break;
        }
    if (advanced) program.click(program.main(), "add-account-advanced");
}

std::function<void(DemoProgram&)> composer_dialog(ComposerDialog dialog) {
    return [dialog](DemoProgram& program) {
        // Windows with another kind of root view give a null cast and are passed over.
        for (qui::Window* window : program.windows())
            if (auto composer = std::dynamic_pointer_cast<Composer>(window->root_view())) {
                // Setting the dialog directly spares the test from bringing about the situation
                // that normally raises it; notify() then announces the change.
                composer->dialog = dialog;
                composer->notify();
            }
    };
}

std::vector<Place> places() {
    // For places that the start options alone open. It must be a real callable, since calling an
    // empty std::function throws.
    const auto none = [](DemoProgram&) {};
    return {
        {"edit account", "inbox", {}, sheet([](MailApp& app) {
             // front() requires the demo data to hold at least one account; the label and to-do
             // places depend on theirs in the same way.
             return SheetKind::with_id(SheetKind::Kind::EditAccount, app.accounts.front().id);
         })},
        {"edit label", "inbox", {}, sheet([](MailApp& app) {
             return SheetKind::with_id(SheetKind::Kind::Label, app.labels.front().id);
         })},
        {"remove account", "inbox", {}, confirmation([](MailApp& app) {
             return ConfirmKind::remove_account(app.accounts.front().id);
         })},
        {"empty trash", "inbox", {}, confirmation([](MailApp&) { return ConfirmKind::empty_trash({"x"}); })},
        {"delete to-do", "inbox", {}, confirmation([](MailApp& app) {
             return ConfirmKind::delete_task(app.tasks.front().id);
         })},
        {"delete filter", "inbox", {}, confirmation([](MailApp&) { return ConfirmKind::delete_filter("filter"); })},
        {"delete label", "inbox", {}, confirmation([](MailApp& app) {
             return ConfirmKind::delete_label(app.labels.front().id);
         })},
        {"provider form", "accounts", {}, [](DemoProgram& p) { provider_form(p, false); }},
        {"advanced account form", "accounts", {}, [](DemoProgram& p) { provider_form(p, true); }},
        {"composer without attachment", "compose-rich", {}, composer_dialog(composer_dialog::MissingAttachment{})},
        {"composer without subject", "compose-rich", {}, composer_dialog(composer_dialog::NoSubject{})},
        {"composer demo send", "compose-rich", {}, composer_dialog(composer_dialog::DemoSend{})},
        {"composer save question", "compose-rich", {}, composer_dialog(composer_dialog::SaveDraftPrompt{})},
        {"composer message", "compose-rich", {},
         composer_dialog(composer_dialog::Message{"Allega", "Allegato non trovato"})},
        {"composer send later", "compose-rich", {}, composer_dialog(composer_dialog::SendLater{})},
        {"reader with a button link", "inbox", {"--demo-message", "Il tuo link di accesso a Tavolozza"}, none},
        {"reader with an attachment", "inbox", {"--demo-message", "Richiesta di offerta – grafica della stagione 2027"},
         none},
        {"reader with a newsletter", "inbox", {"--demo-message", "Novità di ottobre: carte e colori d'autunno"}, none},
    };
}

// Holds no state: each test starts a DemoProgram of its own.
class KeyboardPlaces : public ::testing::TestWithParam<Place> {};

TEST_P(KeyboardPlaces, EveryControlIsReachedAndEveryFocusShows) {
    const Place& place = GetParam();
    // One size for all places, so what is cut or scrolled does not depend on the machine.
    std::vector<std::string> options{"--demo-size", "1080x640"};
    options.insert(options.end(), place.options.begin(), place.options.end());
    DemoProgram program(place.view, "it", options);
    // Stop here on failure, because open works on the running program.
    ASSERT_TRUE(program.opened()) << place.name;
    place.open(program);
    program.settle();
    std::string faults;
    // Each window is walked separately. The walk takes the window's top layer at construction as
    // its scope, so the sheet or dialog must already be open.
    for (qui::Window* window : program.windows()) faults += KeyboardWalk(program, *window, place.name).walk();
    // Each fault starts on a new line, so a failure lists the faults of all windows at once.
    EXPECT_EQ(faults, "");
}

// Test names may hold only letters, digits and underscores: "delete to-do" becomes "delete_to_do".
// Place names must still differ after that.
std::string place_name(const ::testing::TestParamInfo<Place>& info) {
    std::string name;
    // The cast matters because isalnum is undefined for negative char values.
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Gives names such as Program/KeyboardPlaces.EveryControlIsReachedAndEveryFocusShows/edit_account,
// which a test filter can pick out.
INSTANTIATE_TEST_SUITE_P(Program, KeyboardPlaces, ::testing::ValuesIn(places()), place_name);

}  // namespace
}  // namespace quillery::testing
