/*
 * Checks that settings kept as text in the store come back as the values that were saved. The
 * policy tests read JSON in its object and array forms, then save from a thread that writes the
 * store and hands the result over through a promise. The profile test saves, loads and compares. A
 * setting that was never written must stay distinct from one that cannot be read.
 */
#include "access/agent_policy_setting.h"
#include "style/style_profile_setting.h"

#include <date/date.h>
#include <gtest/gtest.h>

#include <thread>

namespace quillery {
namespace {

using namespace std::chrono_literals;

TEST(AgentPolicyText, DefaultsAndForms) {
    // White space around the object is allowed, and missing keys take the defaults, under which
    // the three permissions are on.
    auto policy = agent_policy_from_json_text(" {} ");
    ASSERT_TRUE(policy);
    EXPECT_EQ(*policy, AgentAccessPolicy{});
    EXPECT_TRUE(policy->allowDrafts && policy->allowTasks && policy->allowLabels);

    policy = agent_policy_from_json_text(R"({"mode":"always"})");
    ASSERT_TRUE(policy);
    EXPECT_EQ(policy->mode, AgentAccessMode::always);
    EXPECT_TRUE(policy->allowLabels);

    // In the array form the position names the field: the mode comes first, then the end time,
    // which null leaves unset.
    policy = agent_policy_from_json_text(R"(["timed",null])");
    ASSERT_TRUE(policy);
    EXPECT_EQ(policy->mode, AgentAccessMode::timed);
    EXPECT_FALSE(policy->until);

    // The repeated "a" collapses in the set, and the unknown key is ignored, even with an object
    // as its value.
    policy = agent_policy_from_json_text(R"({"allowedAccountIds":["a","b","a"],"comment":{"x":1}})");
    ASSERT_TRUE(policy);
    EXPECT_EQ(policy->allowedAccountIds, (std::set<std::string>{"a", "b"}));

    // Refused are a mode in the wrong case or unknown, a repeated key, null for a flag, text after
    // the object, a seventh array element and a bare number.
    for (const char* bad : {R"({"mode":"Always"})", R"({"mode":"never"})", R"({"mode":"off","mode":"off"})",
                            R"({"allowDrafts":null})", R"({} x)", R"(["off",null,null,true,true,true,1])", "3"}) {
        EXPECT_FALSE(agent_policy_from_json_text(bad)) << bad;
    }
}

TEST(AgentPolicySave, ThreadWritesTheSettingAndSendsThePolicy) {
    auto store = open_memory_store();
    ASSERT_TRUE(store) << store.error().full();
    AgentAccessPolicy policy;
    policy.mode = AgentAccessMode::timed;
    policy.until = date::sys_days{date::year{2025} / 3 / 4} + 8h;
    policy.allowedAccountIds = std::set<std::string>{"acc-1"};
    policy.allowTasks = false;

    // The future has to be taken before the promise is moved into the thread.
    std::promise<Result<AgentAccessPolicy>> promise;
    auto future = promise.get_future();
    // std::thread receives a copy of the store, yet the setting is read back through the original,
    // so both reach the same data. Joining first ensures the write has finished.
    std::thread(save_agent_policy_thread, *store, policy, std::move(promise)).join();
    auto sent = future.get();
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, policy);
    auto text = store->get_setting("agent.policy");
    // The outer check is for a failed read, the inner one for a setting that is absent.
    ASSERT_TRUE(text && *text);
    EXPECT_EQ(**text, R"({"mode":"timed","until":"2025-03-04T08:00:00Z","allowedAccountIds":["acc-1"],)"
                      R"("allowDrafts":true,"allowTasks":false,"allowLabels":true})");
    EXPECT_EQ(agent_policy_from_json_text(**text), policy);

    // Nobody waits for the outcome any more: the setting is written all the same.
    policy.mode = AgentAccessMode::always;
    std::thread(save_agent_policy_thread, *store, policy, std::promise<Result<AgentAccessPolicy>>()).join();
    EXPECT_EQ(agent_policy_from_json_text(**store->get_setting("agent.policy")), policy);
}

TEST(StyleProfileSetting, RoundTripAndErrors) {
    auto store = open_memory_store();
    ASSERT_TRUE(store) << store.error().full();
    // A missing setting is a success holding no profile, while the empty text at the end of this
    // test is an error.
    auto none = load_style_profile(*store, "style.profile");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    WritingStyleProfile profile;
    profile.analyzedCount = 3;
    // The fraction .1234567 has seven digits, so a time stored in whole microseconds would not
    // compare equal.
    profile.analyzedAt = date::sys_days{date::year{2025} / 3 / 4} + 8h + 123'456'700ns;
    profile.averageSentenceWords = 35.0 / 6.0;
    profile.topGreetings = {{"Ciao {nome},", 2}};
    profile.contacts = {{"anna@x.it", "Anna", 2, "Ciao Anna,", std::nullopt, StyleRegister::tu, profile.analyzedAt}};
    ASSERT_TRUE(save_style_profile(*store, "style.profile", profile));
    auto loaded = load_style_profile(*store, "style.profile");
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_EQ(**loaded, profile);

    ASSERT_TRUE(store->set_setting("style.profile", std::string()));
    EXPECT_FALSE(load_style_profile(*store, "style.profile"));
}

}  // namespace
}  // namespace quillery
