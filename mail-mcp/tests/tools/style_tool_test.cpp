/*
 * Checks what the writing style tool answers before any analysis, from a stored profile, from
 * other JSON, from broken text and under a limited policy. The expected text is built with
 * style_prompt_text itself, so the tests pin the recipient handling and the appended samples
 * rather than the wording of the prompt.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "models/style_profile.h"
#include "style/style_prompt.h"

using namespace quillery;
using quillery::mcp::testing::StoreFixture;

namespace {

WritingStyleProfile profile_with_samples(std::size_t count) {
    WritingStyleProfile profile;
    profile.analyzedCount = 12;
    ContactStyle anna;
    anna.address = "anna@client.it";
    anna.name = "Anna";
    anna.messageCount = 4;
    anna.greeting = "Ciao Anna";
    anna.register_ = StyleRegister::tu;
    profile.contacts.push_back(anna);
    // Numbering the samples from 1 shows which ones an answer kept.
    for (std::size_t i = 0; i < count; ++i) profile.samples.push_back("esempio " + std::to_string(i + 1));
    return profile;
}

TEST(WritingStyleTool, AnswersFromTheStoredProfile) {
    StoreFixture f;
    f.set_policy(R"({"mode":"always"})");
    EXPECT_EQ(f.call("get_writing_style"),
              "Stile non ancora analizzato. Avvia l'analisi in Quillery › Stile di scrittura.");

    // Five samples are stored but only the first three are expected in the answer.
    const WritingStyleProfile profile = profile_with_samples(5);
    ASSERT_TRUE(f.store().set_setting("style.profile", serialize_writing_style_profile(profile)));
    const std::string samples = "\n\n---\nesempio 1\n\n---\nesempio 2\n\n---\nesempio 3";
    EXPECT_EQ(f.call("get_writing_style"), style_prompt_text(profile, std::nullopt) + samples);
    // The contact is looked up under the lower-cased address.
    const std::string for_anna = f.call("get_writing_style", R"({"recipient":"Anna@Client.IT"})");
    EXPECT_EQ(for_anna, style_prompt_text(profile, "anna@client.it") + samples);
    // Without this, a tool that ignored the recipient could go unnoticed if the contact added
    // nothing to the prompt.
    EXPECT_NE(for_anna, f.call("get_writing_style"));
}

TEST(WritingStyleTool, OtherShapesAndLimitedAccess) {
    StoreFixture f;
    f.set_policy(R"({"mode":"always"})");
    // JSON that isn't a profile is passed on as it is, only written compactly: the space after the
    // colon is gone.
    ASSERT_TRUE(f.store().set_setting("style.profile", R"({"note": "non un profilo"})"));
    EXPECT_EQ(f.call("get_writing_style"), R"({"note":"non un profilo"})");
    ASSERT_TRUE(f.store().set_setting("style.profile", "{rotto"));
    EXPECT_TRUE(f.call("get_writing_style").starts_with("ERR:"));

    // A valid profile is stored again so that the refusal below can come only from the account
    // limit.
    ASSERT_TRUE(f.store().set_setting("style.profile", serialize_writing_style_profile(profile_with_samples(1))));
    f.set_policy(R"({"mode":"always","allowedAccountIds":["acc-work"]})");
    EXPECT_EQ(f.call("get_writing_style"),
              "Stile non disponibile per questo accesso limitato agli account. L'analisi con ambito account sarà "
              "disponibile in una versione successiva.");
}

}  // namespace
