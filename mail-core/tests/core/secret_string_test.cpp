/*
 * Checks that secret text is overwritten where it lay, by keeping raw pointers to the old buffers
 * and reading them after a move or a wipe.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/secret_string.h"

namespace quillery {
namespace {

bool all_zero(const char* bytes, std::size_t size) {
    return std::all_of(bytes, bytes + size, [](char c) { return c == '\0'; });
}

// A short password lives in the string object's own buffer, which a move
// copies from and leaves behind.
TEST(SecretString, MoveWipesTheShortTextLeftInTheMovedFromBuffer) {
    SecretString source("hunter2");
    const char* left_behind = source.view().data();
    SecretString target(std::move(source));
    EXPECT_EQ(target.view(), "hunter2");
    EXPECT_TRUE(all_zero(left_behind, 7));

    SecretString other("s3cret!");
    const char* other_buffer = other.view().data();
    SecretString assigned("previous");
    const char* assigned_buffer = assigned.view().data();
    assigned = std::move(other);
    EXPECT_EQ(assigned.view(), "s3cret!");
    EXPECT_TRUE(all_zero(other_buffer, 7));
    // The old password of the target must go as well; seven characters of "previous" are compared.
    EXPECT_NE(std::string(assigned_buffer, 7), "previou");
}

TEST(SecretString, WipeClearsTheWholeCapacity) {
    std::string text(100, 'x');
    // Shrinking leaves old characters beyond the new size, so wiping the three visible ones would
    // not be enough.
    text.resize(3);
    const char* buffer = text.data();
    const std::size_t capacity = text.capacity();
    wipe_bytes(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.data(), buffer);
    EXPECT_TRUE(all_zero(buffer, capacity));
}

}  // namespace
}  // namespace quillery
