/*
 * Turns a signed package description into an installer file on disk that matches it. The job is
 * handed to a thread starter and its outcome comes back through a channel. The job checks the
 * description, creates a work folder, then downloads into it with a sink that counts, hashes and
 * writes each chunk. The normalized digest from the first step is compared with the download and
 * kept in the result, so the same file can be hashed again before it is started.
 */
#include "updates/update_package.h"

#include "core/ascii.h"
#include "core/unicode.h"
#include "updates/update_address.h"
#include "updates/update_build_config.h"
#include "updates/update_fetch.h"
#include "updates/update_folders.h"
#include "updates/update_signature.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace quillery {

namespace {

// Thirty minutes for the whole download, redirects included.
constexpr std::chrono::seconds kPackageBudget{1800};
constexpr std::size_t kChunkBytes = 262144;


// The upper bound also guarantees that size + 1 in the download cannot overflow.
bool valid_size(std::uint64_t size) { return size >= 1 && size <= kMaxPackageSize; }

// A SHA-256 digest has 32 bytes, hence 64 digits.
bool is_hex_digest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

struct DigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Incremental hash. ready() must be true before add() or hex() is called, and hex() finalizes the
// context, so it ends the object's use.
class Sha256 {
public:
    Sha256() : context_(EVP_MD_CTX_new()) {
        if (context_) EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
    }
    void add(std::string_view bytes) { EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()); }
    std::string hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context_.get(), digest, &length);
        return hex_digest(digest, length);
    }
    bool ready() const { return context_ != nullptr; }

private:
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> context_;
};

// Owns a file descriptor and closes it on every return path. It cannot be copied, because two
// owners would close the same number twice.
class File {
public:
    explicit File(int fd) : fd_(fd) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// write may take only part of the bytes, so the loop continues with the rest until nothing is
// left.
Result<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // Interrupted by a signal before anything was written, so the same bytes are tried again.
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return fail(std::strerror(errno));
        // Without this, a write that makes no progress would loop forever.
        if (written == 0) return fail("failed to write whole buffer");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// The checks that need no network: size, digest form and the signature.
Result<std::string> check_description(const PackageJob& job, std::string_view public_key_base64) {
    if (!valid_size(job.size)) return fail("dimensione del pacchetto non valida");
    // Normalized before the signature check, because the signed text holds the digest in lower
    // case.
    const std::string digest = ascii::to_lower(unicode::trim(job.sha256));
    if (!is_hex_digest(digest)) return fail("impronta del pacchetto non valida");
    const auto key = decode_canonical_base64(public_key_base64);
    if (!key) return fail("chiave pubblica degli aggiornamenti non valida");
    const auto signature = decode_canonical_base64(unicode::trim(job.signature));
    // A signature that failed to decode stops the condition here, before it is dereferenced.
    if (!signature || !verify_ed25519(*key, *signature, update_signed_text(job.version, job.size, digest)))
        return fail("firma del pacchetto non valida");
    return digest;
}

}  // namespace

std::string hex_digest(const unsigned char* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // The high half comes first: 0xa7 gives index 10, 'a', then index 7, '7'.
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0f]);
    }
    return text;
}

PackageTrust built_in_package_trust() {
    std::error_code error;
    return {std::string(built_in_update_public_key()), std::filesystem::temp_directory_path(error)};
}

Result<void> download_update_package(std::string_view url, std::uint64_t size, std::string_view sha256,
                                     const std::filesystem::path& destination, const UpdateDownloadProgress& progress) {
    if (!is_allowed_update_url(url)) return fail("indirizzo del pacchetto non sicuro");
    if (!valid_size(size)) return fail("dimensione del pacchetto non valida");
    // O_EXCL makes an existing file an error, so the download never overwrites anything, and 0600
    // keeps the new file to this user.
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(std::strerror(errno));
    File file(fd);
    Sha256 digest;
    if (!digest.ready()) return fail("SHA-256 non disponibile");
    std::uint64_t total = 0;
    // The extra byte lets the sink see that the body is too long and report it in its own words.
    // For a size of 1000 the limit is 1001, and the 1001st byte fails the test below before the
    // fetch's own limit is exceeded.
    auto fetched = fetch_update(url, {kPackageBudget, size + 1}, [&](std::string_view chunk) -> Result<void> {
        total += chunk.size();
        // Tested before hashing and writing, so the chunk that exceeds the size does not reach the
        // file.
        if (total > size) return fail("pacchetto più grande del previsto");
        digest.add(chunk);
        if (auto written = write_all(file.fd(), chunk); !written) return written;
        // Stored after the write, so the count covers bytes already given to the file. The pointer
        // must not be null.
        progress->store(total);
        return {};
    });
    if (!fetched) return fetched;
    // Write errors that the system has delayed can still surface here, before the package counts
    // as complete.
    if (::fsync(file.fd()) != 0) return fail(std::strerror(errno));
    // The sink has already refused a larger total, so a difference here means too few bytes.
    if (total != size) return fail("download incompleto");
    if (!ascii::iequals(digest.hex(), unicode::trim(sha256))) return fail("impronta del pacchetto non corrispondente");
    return {};
}

PackageOutcome prepare_update_package(const PackageJob& job, const PackageTrust& trust) {
    // Runs first, so nothing is created on disk or requested from the network for a description
    // that fails.
    auto digest = check_description(job, trust.public_key_base64);
    if (!digest) return fail(digest.error());
    auto folder = create_update_work_folder(trust.temp);
    if (!folder) return fail(folder.error());
    const std::filesystem::path installer = *folder / kInstallerFileName;
    if (auto downloaded = download_update_package(job.url, job.size, *digest, installer, job.progress); !downloaded) {
        std::error_code ignored;
        // The download has closed its file by now. A failure to delete is ignored so that the
        // caller gets the download's error.
        std::filesystem::remove_all(*folder, ignored);
        return fail(downloaded.error());
    }
    return PreparedUpdate{job.version, installer, *digest};
}

Receiver<PackageOutcome> start_package_job(PackageJob job, PackageTrust trust, const JobThreadStarter& start_thread) {
    auto [sender, receiver] = make_channel<PackageOutcome>();
    try {
        // The sender is copied and not moved, because the handler below needs it if the thread
        // cannot start.
        start_thread([job = std::move(job), trust = std::move(trust), sender] {
            sender.send(prepare_update_package(job, trust));
        });
    } catch (const std::system_error& error) {
        sender.send(fail(std::string("impossibile avviare il download: ") + error.what()));
    }
    // A structured binding is not moved implicitly on return, so the move is spelled out.
    return std::move(receiver);
}

Result<void> check_package_digest(const std::filesystem::path& file, std::string_view sha256) {
    // O_NOFOLLOW makes the open fail if the path's last part is a symbolic link.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return fail(std::strerror(errno));
    File input(fd);
    Sha256 digest;
    if (!digest.ready()) return fail("SHA-256 non disponibile");
    std::string buffer(kChunkBytes, '\0');
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return fail(std::strerror(errno));
        // Zero bytes mean the end of the file, and only then is the digest complete.
        if (count == 0) break;
        digest.add(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
    if (!ascii::iequals(digest.hex(), unicode::trim(sha256))) return fail("impronta del pacchetto non corrispondente");
    return {};
}

}  // namespace quillery
