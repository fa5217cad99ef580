// ASSERT_TRUE(is_ok(result)) fails with the error's full text, where
// ASSERT_TRUE(result) would only say that it was false.
#pragma once

#include <gtest/gtest.h>

#include "core/error.h"

namespace quillery::testing {

template <class T>
::testing::AssertionResult is_ok(const Result<T>& result) {
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.error().full();
}

}  // namespace quillery::testing
