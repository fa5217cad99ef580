/*
 * Makes the random names that create_in tries in turn, and adds the path to the error when
 * creation fails.
 */
#include "private_file/temporary_name.h"

#include <fmt/format.h>

#include <random>
#include <string_view>

namespace quillery::private_file_detail {

std::string random_temporary_name() {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One generator per thread needs no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // Both bounds are inclusive: 0 to 61 for the 62 characters, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string name = ".tmp";
    for (int i = 0; i < 6; ++i) name += kAlphabet[pick(generator)];
    return name;
}

Error at_path(const Error& error, const std::filesystem::path& path) {
    return Error(fmt::format("{} at path \"{}\"", error.message(), path.string()));
}

}  // namespace quillery::private_file_detail
