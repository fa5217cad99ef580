/*
 * Checks that an error's kind is found through added context and never guessed from its text.
 */
#include <gtest/gtest.h>

#include "core/cancellation.h"
#include "core/error.h"

namespace quillery {
namespace {

TEST(ErrorKind, KindIsFoundThroughTheChainWhateverTheTexts) {
    const Error cancelled_below = cancelled().context("Download fallito").context("Modello");
    EXPECT_TRUE(cancelled_below.is(ErrorKind::cancelled));
    EXPECT_TRUE(is_cancelled(cancelled_below));
    // kind() describes the outermost layer, here plain context, whereas is() also looks at the
    // layers below.
    EXPECT_EQ(cancelled_below.kind(), ErrorKind::other);

    // The same text without the kind is not a cancellation.
    EXPECT_FALSE(is_cancelled(Error(cancelled().message())));
    EXPECT_FALSE(Error("plain").is(ErrorKind::no_rows));
    EXPECT_TRUE(Error(ErrorKind::over_limit, "too big").is(ErrorKind::over_limit));
}

}  // namespace
}  // namespace quillery
