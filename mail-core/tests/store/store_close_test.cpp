// Closing the store at the end of a program: the write-ahead log is folded
// into the database file, every copy of the handle is closed with it, and a
// call that comes later fails instead of reopening anything.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/mail_archive.h"
#include "store_fixture.h"

namespace quillery {
namespace {

std::uintmax_t size_or_zero(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

TEST(StoreClose, FoldsTheLogIntoTheFileAndEndsEveryCopy) {
    testing::TempDir dir;
    const auto path = dir / "mail.sqlite";
    const std::filesystem::path wal = path.string() + "-wal";
    {
        auto store = open_store(path);
        ASSERT_TRUE(store) << store.error().full();
        const MailArchive copy = *store;  // a job's reference, still held at the end
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(store->set_setting("chiave." + std::to_string(i), std::string(2000, 'x')));
        ASSERT_GT(size_or_zero(wal), 0u) << "the writes sit in the log";
        const auto before = size_or_zero(path);

        ASSERT_TRUE(store->close());
        EXPECT_EQ(size_or_zero(wal), 0u);
        EXPECT_GT(size_or_zero(path), before) << "the log went into the file";
        auto late = copy.get_setting("chiave.0");
        ASSERT_FALSE(late);
        EXPECT_EQ(late.error().full(), store_closed_text);
        EXPECT_TRUE(store->close()) << "a second close is no error";
    }
    auto again = open_store(path);
    ASSERT_TRUE(again) << again.error().full();
    EXPECT_EQ(*again->get_setting("chiave.49"), std::string(2000, 'x'));
}

}  // namespace
}  // namespace quillery
