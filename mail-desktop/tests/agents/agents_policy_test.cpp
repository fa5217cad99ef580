// The access policy setters on MailApp: what each stores, the save held off
// the UI thread with clicks dropped meanwhile, the failed and silent saves,
// demo mode, the accounts list, and "Fino a stasera" around midnight and on
// days whose clock changes.
#include "access/agent_policy_setting.h"
#include "agents/agent_policy_setters.h"
#include "agents/agents_state.h"
#include "app/mail_app_options.h"
#include "testing/store_probe.h"
#include "view_harness.h"

#include <date/date.h>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Reads the policy back from the store instead of the app's memory, so a test can tell a saved
// change from one that is only shown. A read error and a missing setting both fail the test and
// give a default-built policy.
AgentAccessPolicy stored_policy(const MailArchive& store) {
    auto text = store.get_setting(agent_policy_setting_key);
    EXPECT_TRUE(text && *text);
    if (!text || !*text) return {};
    return agent_policy_from_json_text(**text).value();
}

// Accounts get rising order numbers from 0, in the order they are listed.
MailArchive store_with_accounts(std::initializer_list<const char*> ids) {
    MailArchive store = memory_store();
    std::int64_t order = 0;
    for (const char* id : ids) EXPECT_TRUE(store.upsert_account(sample_account(id, order++)));
    return store;
}

// Runs the body with TZ set, and puts the old zone back.
void with_zone(const char* zone, const std::function<void()>& body) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv. An empty optional records that
    // TZ was not set at all, which is not the same as set to an empty string.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ value; it is needed again after the old one is put
    // back.
    tzset();
    body();
    if (saved) setenv("TZ", saved->c_str(), 1); else unsetenv("TZ");
    tzset();
}

// Builds the time from UTC parts without any zone, so expected values stay the same whatever TZ
// with_zone has set.
UtcTime utc(int y, unsigned m, unsigned d, int h, int min, int s = 0) {
    return UtcTime(date::sys_days(date::year(y) / date::month(m) / date::day(d)) + std::chrono::hours(h) + std::chrono::minutes(min) +
                   std::chrono::seconds(s));
}

TEST(AgentPolicySetters, EachSetterStoresItsOneChangeAfterTheSaveComesBack) {
    struct Case {
        const char* name;
        std::function<void(AppParts&)> act;
        AgentAccessMode mode;
        // The expected end, counted from the app's clock at the click; empty when the mode has no
        // end.
        std::optional<std::chrono::minutes> until_after_now;
        bool drafts, tasks, labels;
        std::optional<std::string> toast;
    };
    const std::string revoked = "Accesso revocato per tutte le app.";
    const std::vector<Case> cases{
        {"15 minutes", [](AppParts& a) { grant_agent_access_for(a.agents, a, 15); }, AgentAccessMode::timed, 15min, true, true, true, {}},
        {"1 hour", [](AppParts& a) { grant_agent_access_for(a.agents, a, 60); }, AgentAccessMode::timed, 60min, true, true, true, {}},
        {"always", [](AppParts& a) { grant_agent_access_always(a.agents, a); }, AgentAccessMode::always, {}, true, true, true, {}},
        {"revoke", [](AppParts& a) { revoke_agent_access(a.agents, a); }, AgentAccessMode::off, {}, true, true, true, revoked},
        // A permission changed while access is off is a save whose mode is off.
        {"drafts", [](AppParts& a) { set_agent_allow_drafts(a.agents, a, false); }, AgentAccessMode::off, {}, false, true, true, revoked},
        {"tasks", [](AppParts& a) { set_agent_allow_tasks(a.agents, a, false); }, AgentAccessMode::off, {}, true, false, true, revoked},
        {"labels", [](AppParts& a) { set_agent_allow_labels(a.agents, a, false); }, AgentAccessMode::off, {}, true, true, false, revoked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewHarness h(false, store_with_accounts({"a", "b"}));
        // Finishes the start-up work first, so that the revision and the held work seen below come
        // from the setter alone.
        h.settle();
        const std::uint64_t revision = h.app->data_revision;
        // Compared exactly with the stored end later on, so the harness's clock must give the
        // setter this same time.
        const UtcTime now = h.app->executor.utc_now();
        c.act(*h.app);
        // The save is still held here: the flag is up, the app shows the old policy and the store
        // has no setting yet. Settling lets the save run and its answer come back.
        EXPECT_TRUE(h.app->agents.policy_saving);
        EXPECT_EQ(h.app->agent_policy, default_agent_policy());  // nothing shown before the store has it
        EXPECT_FALSE(h.store->get_setting(agent_policy_setting_key).value());
        h.settle();
        EXPECT_FALSE(h.app->agents.policy_saving);
        const AgentAccessPolicy stored = stored_policy(*h.store);
        EXPECT_EQ(h.app->agent_policy, stored);
        EXPECT_EQ(stored.mode, c.mode);
        EXPECT_EQ(stored.until, c.until_after_now ? std::optional<UtcTime>(now + *c.until_after_now) : std::nullopt);
        // No list at all means every account; an empty list would mean none.
        EXPECT_FALSE(stored.allowedAccountIds);
        EXPECT_EQ(stored.allowDrafts, c.drafts);
        EXPECT_EQ(stored.allowTasks, c.tasks);
        EXPECT_EQ(stored.allowLabels, c.labels);
        // Only a rise is asked for, since the reload after a save may move the revision more than
        // once.
        EXPECT_GT(h.app->data_revision, revision);
        if (c.toast) {
            ASSERT_TRUE(h.app->toast);
            EXPECT_EQ(h.app->toast->text, *c.toast);
            EXPECT_EQ(h.app->toast->kind, ToastKind::Info);
        } else {
            EXPECT_FALSE(h.app->toast);
        }
    }
}

// Runs the setters one after another on a single policy, settling between them because a setter
// called during a save is dropped. Each one must change its own fields and carry over the rest.
TEST(AgentPolicySetters, AccessSettersKeepThePermissionsAndAccountsAndTheOthersKeepTheAccess) {
    ViewHarness h(false, store_with_accounts({"a", "b"}));
    h.settle();
    set_agent_allow_tasks(h.app->agents, *h.app, false);
    h.settle();
    toggle_agent_account(h.app->agents, *h.app, "b");
    h.settle();
    grant_agent_access_for(h.app->agents, *h.app, 60);
    h.settle();
    // Kept to show that a later permission change carries the end over instead of counting a new
    // hour.
    const std::optional<UtcTime> until = h.app->agent_policy.until;
    set_agent_allow_drafts(h.app->agents, *h.app, false);
    h.settle();
    const AgentAccessPolicy stored = stored_policy(*h.store);
    EXPECT_EQ(stored.mode, AgentAccessMode::timed);
    EXPECT_EQ(stored.until, until);
    // Hiding b while every account was allowed turned the missing list into one that names the
    // remaining account.
    EXPECT_EQ(stored.allowedAccountIds, std::set<std::string>{"a"});
    EXPECT_FALSE(stored.allowTasks);
    EXPECT_FALSE(stored.allowDrafts);
    grant_agent_access_always(h.app->agents, *h.app);
    h.settle();
    EXPECT_EQ(h.app->agent_policy.mode, AgentAccessMode::always);
    // Always drops the end of the timed grant but leaves the account list as it was.
    EXPECT_FALSE(h.app->agent_policy.until);
    EXPECT_EQ(h.app->agent_policy.allowedAccountIds, std::set<std::string>{"a"});
}

TEST(AgentPolicySetters, ASecondClickWhileSavingIsDropped) {
    ViewHarness h(false, store_with_accounts({"a"}));
    h.settle();
    grant_agent_access_for(h.app->agents, *h.app, 15);
    // Counted after the first click, with its save still held; dropped clicks must not add to it.
    const std::size_t held = h.manual.pending_work();
    for (const auto& click : std::vector<std::function<void(AppParts&)>>{
             [](AppParts& a) { grant_agent_access_always(a.agents, a); },
             [](AppParts& a) { revoke_agent_access(a.agents, a); },
             [](AppParts& a) { set_agent_allow_labels(a.agents, a, false); },
             [](AppParts& a) { toggle_agent_account(a.agents, a, "a"); },
             [](AppParts& a) { grant_agent_access_tonight(a.agents, a); }})
        click(*h.app);
    // The count is what shows that the click for tonight was dropped as well: it would also store
    // a timed grant, so the mode checked below could not tell the two apart.
    EXPECT_EQ(h.manual.pending_work(), held);
    h.settle();
    const AgentAccessPolicy stored = stored_policy(*h.store);
    EXPECT_EQ(stored.mode, AgentAccessMode::timed);
    EXPECT_TRUE(stored.allowLabels);
    EXPECT_FALSE(stored.allowedAccountIds);
    EXPECT_EQ(h.app->agent_policy, stored);
    // Once the save is back the next click counts again.
    grant_agent_access_always(h.app->agents, *h.app);
    h.settle();
    EXPECT_EQ(stored_policy(*h.store).mode, AgentAccessMode::always);
}

TEST(AgentPolicySetters, AFailedOrSilentSaveKeepsThePolicyAndSaysSo) {
    ViewHarness h(false, store_with_accounts({"a"}));
    h.settle();
    const AgentAccessPolicy before = h.app->agent_policy;
    // The empty outcome stands for a save that gave no answer, the other for one that came back
    // with an error. Both must end in the same way.
    for (std::optional<Result<AgentAccessPolicy>> outcome :
         {std::optional<Result<AgentAccessPolicy>>(), std::optional<Result<AgentAccessPolicy>>(fail("disco pieno"))}) {
        // The finishing step is called directly, so the state a running save would have is set by
        // hand. Clearing the toast makes sure the second round sees its own and not the one left
        // by the first.
        h.app->agents.policy_saving = true;
        h.app->toast.reset();
        const std::uint64_t revision = h.app->data_revision;
        finish_agent_policy_save(h.app->agents, *h.app, std::move(outcome));
        EXPECT_FALSE(h.app->agents.policy_saving);
        EXPECT_EQ(h.app->agent_policy, before);
        // An unchanged revision shows that a save that did not succeed starts no reload.
        EXPECT_EQ(h.app->data_revision, revision);
        ASSERT_TRUE(h.app->toast);
        EXPECT_EQ(h.app->toast->text, "Impossibile salvare le preferenze. Riprova.");
        EXPECT_EQ(h.app->toast->kind, ToastKind::Error);
    }
}

TEST(AgentPolicySetters, AStoreThatRefusesTheSaveGivesTheRetryToast) {
    ViewHarness h(false, store_with_accounts({"a"}));
    h.settle();
    // The trigger aborts any insert into the setting table, so the failure arises inside the store
    // and travels the whole way back through the held save.
    ASSERT_TRUE(StoreProbe::with_connection(*h.store, [](sql::Connection& c) -> Result<void> {
        return c.run("CREATE TRIGGER refuse BEFORE INSERT ON setting BEGIN SELECT RAISE(ABORT, 'disco pieno'); END", {});
    }));
    grant_agent_access_always(h.app->agents, *h.app);
    h.settle();
    EXPECT_FALSE(h.app->agents.policy_saving);
    EXPECT_EQ(h.app->agent_policy, default_agent_policy());
    ASSERT_TRUE(h.app->toast);
    EXPECT_EQ(h.app->toast->text, "Impossibile salvare le preferenze. Riprova.");
    // In demo mode the store's own words are shown.
    h.app->is_demo = true;
    // Needs no settle: in demo mode the save runs inside the call, so the new toast has already
    // replaced the earlier one.
    grant_agent_access_always(h.app->agents, *h.app);
    ASSERT_TRUE(h.app->toast);
    EXPECT_NE(h.app->toast->text.find("disco pieno"), std::string::npos) << h.app->toast->text;
    EXPECT_EQ(h.app->agent_policy, default_agent_policy());
}

TEST(AgentPolicySetters, DemoModeSavesAtOnceWithoutReloadOrToast) {
    ViewHarness h(true);
    h.settle();
    const std::uint64_t revision = h.app->data_revision;
    // Nothing is settled after this call, so every check below sees what the setter did before it
    // returned.
    revoke_agent_access(h.app->agents, *h.app);
    EXPECT_FALSE(h.app->agents.policy_saving);
    EXPECT_EQ(h.manual.pending_work(), 0u);
    EXPECT_EQ(h.app->agent_policy.mode, AgentAccessMode::off);
    EXPECT_EQ(stored_policy(*h.store).mode, AgentAccessMode::off);
    // Exactly one step, unlike a normal save, and no toast, although revoking shows one outside
    // demo mode.
    EXPECT_EQ(h.app->data_revision, revision + 1);
    EXPECT_FALSE(h.app->toast);
}

TEST(AgentPolicySetters, TickingEveryAccountAgainStoresTheExplicitList) {
    struct Case {
        const char* name;
        // Empty means every account is allowed; a set with nothing in it means none is.
        std::optional<std::set<std::string>> start;
        std::vector<std::string> toggles;
        std::optional<std::set<std::string>> stored;
    };
    // With accounts a, b and c and no list, toggling b gives {a, c} and toggling it again gives
    // {a, b, c}. That is not turned back into a missing list, so an account added later would not
    // be in it. Removing the last id leaves an empty set, not a missing one.
    const std::vector<Case> cases{
        {"first toggle from every account", std::nullopt, {"b"}, std::set<std::string>{"a", "c"}},
        {"all ticked again stays a list", std::nullopt, {"b", "b"}, std::set<std::string>{"a", "b", "c"}},
        {"adding to a list", std::set<std::string>{"a"}, {"b"}, std::set<std::string>{"a", "b"}},
        {"removing the last", std::set<std::string>{"a"}, {"a"}, std::set<std::string>{}},
        // An id of a removed account stays until the user takes it away.
        {"a stale id is kept", std::set<std::string>{"gone"}, {"c"}, std::set<std::string>{"gone", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewHarness h(false, store_with_accounts({"a", "b", "c"}));
        h.settle();
        // Put only into the app's memory: a toggle starts from the policy the app holds and stores
        // the result.
        h.app->agent_policy.allowedAccountIds = c.start;
        for (const std::string& id : c.toggles) {
            toggle_agent_account(h.app->agents, *h.app, id);
            // Without this the second toggle would fall into the first one's save and be dropped.
            h.settle();
        }
        EXPECT_EQ(stored_policy(*h.store).allowedAccountIds, c.stored);
        EXPECT_EQ(h.app->agent_policy.allowedAccountIds, c.stored);
    }
}

TEST(AgentPolicySetters, TonightIsTodaysLocal2359) {
    // QST is UTC-3, QDT UTC-2; the clock skips 23:30-00:30 on 11 March 2026
    // and goes back from 00:30 to 23:30 at the end of 27 October 2026.
    with_zone("QST3QDT,J70/23:30,J300/24:30", [] {
        struct Case {
            const char* name;
            UtcTime now;
            std::optional<UtcTime> until;
        };
        // In December 18:00 UTC is 15:00 local, so 23:59 is 02:59 UTC the next day. On 11 March
        // 23:59 falls into the skipped hour, which gives no end at all. On 27 October 23:59 comes
        // at 01:59 UTC, still at UTC-2, and again at 02:59 UTC; the earlier one counts.
        const std::vector<Case> cases{
            {"an ordinary afternoon", utc(2026, 12, 14, 18, 0), utc(2026, 12, 15, 2, 59)},
            {"after 23:59 the end is already past", utc(2026, 12, 15, 2, 59, 30), utc(2026, 12, 15, 2, 59)},
            {"23:59 skipped by the clock", utc(2026, 3, 11, 15, 0), std::nullopt},
            {"23:59 twice: the first", utc(2026, 10, 27, 14, 0), utc(2026, 10, 28, 1, 59)},
        };
        for (const Case& c : cases) EXPECT_EQ(tonight_end(c.now), c.until) << c.name;
    });
}

TEST(AgentPolicySetters, FinoAStaseraAt235930LeavesAccessClosed) {
    with_zone("Europe/Rome", [] {
        const UtcTime late = utc(2026, 12, 14, 22, 59, 30);  // 23:59:30 in Rome
        // The fixed clock goes in through the options, so the setter works out the end of the
        // evening from this very moment.
        ViewHarness h(false, store_with_accounts({"a"}), [late](MailAppOptions& o) {
            o.executor.utc_now = [late] { return late; };
        });
        h.settle();
        grant_agent_access_tonight(h.app->agents, *h.app);
        h.settle();
        const AgentAccessPolicy stored = stored_policy(*h.store);
        EXPECT_EQ(stored.mode, AgentAccessMode::timed);
        EXPECT_EQ(stored.until, utc(2026, 12, 14, 22, 59));
        // The mode is timed and yet access is closed, because the end is 30 seconds past. The mode
        // alone does not tell whether agents may enter; the end has to be compared with the
        // current time.
        EXPECT_FALSE(agent_access_active(stored, late));
    });
}

}  // namespace
}  // namespace quillery::test
