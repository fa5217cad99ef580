/*
 * Guards the values a record has before anything is read into it: a filter that narrows nothing,
 * and an access policy that is off.
 */
#include <gtest/gtest.h>

#include "models/models.h"

namespace quillery {
namespace {

TEST(RecordDefaults, MessageFilterIsTheEmptyFilter) {
    const MessageFilter filter;
    EXPECT_TRUE(filter.from.empty());
    EXPECT_EQ(filter.period, FilterPeriod::any);
    EXPECT_EQ(filter.read, FilterReadState::any);
    EXPECT_FALSE(filter.flagged || filter.attachments || filter.unanswered);
    EXPECT_FALSE(filter.label.has_value());
}

TEST(RecordDefaults, PolicyIsOffWithEverythingAllowed) {
    const AgentAccessPolicy policy;
    EXPECT_EQ(policy.mode, AgentAccessMode::off);
    EXPECT_FALSE(policy.until.has_value());
    // The account list starts as absent, which is not the same as an empty list.
    EXPECT_FALSE(policy.allowedAccountIds.has_value());
    EXPECT_TRUE(policy.allowDrafts && policy.allowTasks && policy.allowLabels);
}

}  // namespace
}  // namespace quillery
