/*
 * Checks, protects, verifies and removes the model files. Path checks come before the file is
 * opened, changed or deleted, so directories and links are refused first. Verification goes from
 * cheap to costly: size, leading magic, then a digest over every byte. Removal shares one
 * process-wide lock with the download and gives up at once when it is taken.
 */
#include "model/model_files.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "private_file/private_file.h"

namespace quillery {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kVerifyBufferBytes = 4 * 1024 * 1024;

Error io_error(const std::error_code& ec) { return Error(ec.message()); }

struct DigestDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Two lower-case digits per byte, so 0x0A becomes "0a" and a 32-byte digest 64 characters, the
// form the catalogue stores.
std::string hex_digest(const unsigned char* bytes, unsigned int size) {
    std::string text;
    text.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) text += fmt::format("{:02x}", bytes[i]);
    return text;
}

}  // namespace

// The whole text has to match, so a message with context added around it is not recognised.
bool is_damaged_model_error(std::string_view text) { return text == kNotAModelText || text == kModelCorruptText; }

Result<void> remove_model_path(const fs::path& path) {
    if (auto checked = check_model_path(path); !checked) return checked;
    if (model_path_exists(path)) {
        if (auto protectd = protect_private_file(path); !protectd) return protectd;
    }
    std::error_code ec;
    fs::remove(path, ec);
    // A file that disappeared after the check above is already what the caller wanted.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return fail(io_error(ec).context("Impossibile eliminare " + path.string()));
    }
    return {};
}

// A link whose target is gone still counts as present; a status that cannot be read counts as
// absent.
bool model_path_exists(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    return !ec && status.type() != fs::file_type::not_found;
}

// The static is built on first use, and that is thread-safe, so all callers get the same mutex.
std::mutex& model_install_lock() {
    static std::mutex lock;
    return lock;
}

Result<void> check_model_path(const fs::path& path) {
    if (auto parent = ensure_private_parent(path); !parent) return parent;
    // A bare file name has no parent to inspect. symlink_status looks at the folder entry itself,
    // where status would describe the link's target.
    if (path.has_parent_path()) {
        std::error_code ec;
        const auto parent_status = fs::symlink_status(path.parent_path(), ec);
        if (!ec && fs::is_symlink(parent_status)) {
            return fail("La cartella del modello non può essere un collegamento");
        }
    }
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec) {
        // A missing file may show up as an error code or as the not_found type, depending on the
        // standard library; both mean the path is free to use.
        if (ec == std::errc::no_such_file_or_directory) return {};
        return fail(io_error(ec));
    }
    if (status.type() == fs::file_type::not_found) return {};
    if (fs::is_directory(status) || fs::is_symlink(status)) {
        return fail("Private path must be a regular file: " + path.string());
    }
    return {};
}

Result<void> protect_model_file(const fs::path& path) {
    if (auto checked = check_model_path(path); !checked) return checked;
    // Absence is success, so a download can call this before its file exists.
    if (!model_path_exists(path)) return {};
    return protect_private_file(path);
}

Result<void> verify_model_file(const ModelSpec& spec, const fs::path& path, const CancelFlag& cancel) {
    if (auto checked = check_model_path(path); !checked) return checked;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const std::error_code ec(errno, std::generic_category());
        return fail(io_error(ec).context("Modello non trovato"));
    }
    file.seekg(0, std::ios::end);
    const auto length = static_cast<std::uint64_t>(static_cast<std::streamoff>(file.tellg()));
    file.seekg(0, std::ios::beg);
    // A wrong length is settled without reading any contents, and its text is not one that
    // is_damaged_model_error accepts.
    if (length != spec.size_bytes) return fail("Il modello scaricato è incompleto");

    std::vector<char> buffer(kVerifyBufferBytes, 0);
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> digest(EVP_MD_CTX_new());
    if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) {
        return fail("SHA-256 non disponibile");
    }
    std::uint64_t total = 0;
    bool first = true;
    while (true) {
        if (is_set(cancel)) return fail(cancelled());
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last, shorter read sets the eof and fail bits but not bad, so only bad is an error
        // and gcount tells how many bytes to hash. The catalogue model takes 596 reads, the last
        // of 1,670,240 bytes.
        if (file.bad()) {
            const std::error_code ec(errno, std::generic_category());
            return fail(io_error(ec));
        }
        const auto count = static_cast<std::uint64_t>(file.gcount());
        if (count == 0) break;
        total = total > UINT64_MAX - count ? UINT64_MAX : total + count;
        // More bytes than were measured means the file grew while it was being read.
        if (total > length) return fail("Il modello è cambiato durante la verifica");
        // Looking at the first block only stops a wrong file, such as a saved web page, before the
        // rest is hashed.
        if (first && (count < 4 || std::string_view(buffer.data(), 4) != "GGUF")) {
            return fail(kNotAModelText);
        }
        EVP_DigestUpdate(digest.get(), buffer.data(), static_cast<std::size_t>(count));
        first = false;
        if (file.eof()) break;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> sum{};
    unsigned int sum_size = 0;
    EVP_DigestFinal_ex(digest.get(), sum.data(), &sum_size);
    // The total is compared as well, which catches a file that shrank after it was measured.
    if (total != length || hex_digest(sum.data(), sum_size) != spec.sha256) {
        return fail(kModelCorruptText);
    }
    return {};
}

// For the first 16 MiB of the catalogue model the header must read "bytes 0-16777215/2497281120".
// An absent header, an unknown total written as "*", or an end at or past the total is refused.
Result<void> check_content_range(std::optional<std::string_view> header, std::uint64_t start, std::uint64_t end,
                                 std::uint64_t total) {
    const std::string expected = fmt::format("bytes {}-{}/{}", start, end, total);
    if (!header || *header != expected || start > end || end >= total) {
        return fail("Intervallo della risposta del modello non valido");
    }
    return {};
}

Result<void> remove_model_files(const ModelSpec& spec, const fs::path& models_folder) {
    // Held until both removals are done, so no download can begin between them. If the first
    // removal fails, the partial file is left alone.
    std::unique_lock lock(model_install_lock(), std::try_to_lock);
    if (!lock.owns_lock()) return fail(kInstallBusyText);
    if (auto removed = remove_model_path(model_file_path(spec, models_folder)); !removed) return removed;
    return remove_model_path(partial_model_path(spec, models_folder));
}

}  // namespace quillery
