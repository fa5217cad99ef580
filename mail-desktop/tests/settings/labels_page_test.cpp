/*
 * Works the Labels settings page by clicking elements by id, then checks the Italian text shown,
 * the app state and the stored agent policy. Each test opens its own window. A test that changes
 * app state directly calls refresh() before it looks at the page again.
 */
#include "settings_fixture.h"

#include "access/agent_policy_setting.h"
#include "agents/agents_state.h"
#include "qui/accessible_traits.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

TEST(LabelsPage, RowsShowColoursDescriptionsCountsAndActions) {
    SettingsWindow w(SettingsPage::Labels);
    const std::string text = w.text_of("settings-content");
    EXPECT_NE(text.find("Clienti|Nessuna descrizione|3 non lette"), std::string::npos) << text;
    EXPECT_NE(text.find("Fatture|Nessuna descrizione"), std::string::npos);
    // A label with nothing unread shows no count at all, instead of a zero.
    EXPECT_EQ(text.find("0 non lette"), std::string::npos);
    w.window.click("label-open-l1");
    EXPECT_EQ(w.app().section, Section::with_id(Section::Kind::Label, "l1"));
    // Opening a label has moved the app to that label's section, so the settings page must be
    // shown again before its other buttons can be clicked.
    w.show(SettingsPage::Labels);
    w.window.click("label-delete-l2");
    ASSERT_TRUE(w.app().sheet);
    EXPECT_EQ(*w.app().sheet, SheetKind::confirmation(ConfirmKind::delete_label("l2")));
    // Closed first, so that the next check sees the sheet opened by the new-label button and not
    // this confirmation.
    w.app().shell.close_sheet();
    w.window.click("settings-new-label");
    ASSERT_TRUE(w.app().sheet);
    EXPECT_EQ(*w.app().sheet, SheetKind::new_label());
    w.keep_png("settings-labels-new-label-sheet");
}

// A screen reader tells each row's buttons apart by the label they act on;
// the tooltips name the action alone.
TEST(LabelsPage, EachRowsButtonsAreNamedAfterItsLabel) {
    SettingsWindow w(SettingsPage::Labels);
    const auto name = [&](const std::string& id) {
        return qui::accessible_name_of(*w.window.find(id), w.window.window()).toStdString();
    };
    struct Case {
        const char* id;
        const char* name;
    };
    for (const Case& c : {Case{"label-open-l1", "Mostra le email di Clienti"}, Case{"label-edit-l1", "Modifica Clienti"},
                          Case{"label-delete-l1", "Elimina Clienti"}, Case{"label-edit-l2", "Modifica Fatture"},
                          Case{"label-delete-l2", "Elimina Fatture"}})
        EXPECT_EQ(name(c.id), c.name) << c.id;
}

TEST(LabelsPage, WithoutLabelsTheCataloguingControlsAreDisabled) {
    SettingsWindow w(SettingsPage::Labels, true, false, [](MailAppOptions&) {});
    w.app().labels.clear();
    w.refresh();
    EXPECT_TRUE(w.exists("labels-empty-new"));
    // Neither click may change anything: with no labels, both flags stay false. The agent switch
    // does not depend on labels and is still there.
    w.window.click("labels-auto");
    EXPECT_FALSE(w.app().preferences.labels_auto_catalogue);
    w.window.click("labels-catalogue");
    EXPECT_FALSE(w.app().ai_catalogue_running);
    EXPECT_TRUE(w.exists("labels-agent-allow"));
    w.keep_png("settings-labels-empty");
}

TEST(LabelsPage, TheAgentSwitchSavesThePolicyAndTheBadgeFollowsIt) {
    SettingsWindow w(SettingsPage::Labels);
    EXPECT_NE(w.text_of("settings-content").find("Spento"), std::string::npos);
    w.window.click("labels-agent-allow");
    EXPECT_FALSE(w.app().agent_policy.allowLabels);
    auto stored = w.harness.store->get_setting(agent_policy_setting_key);
    // Both layers are checked before the double dereference below: the outer one for the lookup,
    // the inner one for a stored value.
    ASSERT_TRUE(stored && *stored);
    auto policy = agent_policy_from_json_text(**stored);
    ASSERT_TRUE(policy);
    EXPECT_FALSE(policy->allowLabels);
    // The badge follows the mode and not this switch: it read "Spento" before the click, and now
    // reads "Attivo" though allowLabels is still false.
    w.app().agent_policy.mode = AgentAccessMode::always;
    w.refresh();
    EXPECT_NE(w.text_of("settings-content").find("Attivo"), std::string::npos);
    w.window.click("labels-agent-configure");
    EXPECT_EQ(w.app().section, Section::settings(SettingsPage::Assistants));
}

// While another policy save runs the switch stays usable; the click is
// dropped, so the save in flight decides what it shows.
TEST(LabelsPage, TheAgentSwitchIsNeverDisabled) {
    SettingsWindow w(SettingsPage::Labels);
    // Set by hand to act as a save in flight; no real save runs, so nothing here clears the flag
    // and it must still be set at the end.
    w.app().agents.policy_saving = true;
    w.refresh();
    const qui::Element* allow = w.window.find("labels-agent-allow");
    // The element and its interactivity can both be null, so the test stops here before the next
    // line dereferences them.
    ASSERT_TRUE(allow && allow->interactivity_if_any());
    EXPECT_FALSE(allow->interactivity_if_any()->accessible.disabled);
    const bool before = w.app().agent_policy.allowLabels;
    w.window.click("labels-agent-allow");
    EXPECT_EQ(w.app().agent_policy.allowLabels, before);
    EXPECT_TRUE(w.app().agents.policy_saving);
}

}  // namespace
}  // namespace quillery::test
