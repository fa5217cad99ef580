/*
 * Runs the download and the removal of the model on threads of their own and reports through the
 * job's sender. A download takes the install lock, settles what to do with an existing file,
 * extends the partial file range by range, verifies it and then renames it to the model's name.
 * The partial file's length is the only resume record, so its bytes must always be an unbroken
 * start of the model. Cancelled or interrupted fetches leave it in place, while failed
 * verification removes it.
 */
#include "model/model_download.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <fmt/format.h>

#include "engine/ai_engine.h"
#include "engine/named_thread.h"
#include "model/model_files.h"
#include "private_file/private_file.h"

namespace quillery {

namespace fs = std::filesystem;

namespace {

// The catalogue model of 2,497,281,120 bytes takes 149 requests from zero: 148 full ranges and a
// last one of 14,253,152 bytes.
constexpr std::uint64_t kRangeBytes = 16ULL * 1024 * 1024;
constexpr std::size_t kTransferBufferBytes = 256 * 1024;
// Covers one whole run, two hours, and is tested between ranges; a resumed run starts a new count.
constexpr auto kDownloadTimeLimit = std::chrono::seconds(7200);

// Call it straight after the failing call, before another library call can overwrite errno.
Error errno_error() { return Error(std::strerror(errno)); }

// Closes the file on every return path; on the successful one, sync_to_disk has already reported
// late write errors.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Appending: a missing file is created exclusively, an existing one must
// still be there.
Result<File> open_for_append(const fs::path& path, bool existed) {
    // "r+b" neither creates nor truncates, so a partial file that vanished after the check gives
    // an error instead of a new file filled from the middle. The "x" mode likewise refuses a file
    // that appeared meanwhile.
    std::FILE* file = std::fopen(path.string().c_str(), existed ? "r+b" : "wbx");
    if (file == nullptr) return fail(errno_error().context("Impossibile scrivere il modello sul disco"));
    File owned(file);
    if (existed && std::fseek(file, 0, SEEK_END) != 0) {
        return fail(errno_error().context("Impossibile scrivere il modello sul disco"));
    }
    return owned;
}

// Two steps in this order: fflush hands the C library's buffer to the system, then the system is
// told to put it on disk.
Result<void> sync_to_disk(std::FILE* file) {
    if (std::fflush(file) != 0) return fail(errno_error());
#ifdef _WIN32
    if (_commit(_fileno(file)) != 0) return fail(errno_error());
#else
    if (fsync(fileno(file)) != 0) return fail(errno_error());
#endif
    return {};
}

// A file that is absent counts as 0 bytes, which starts the download at the first byte.
std::uint64_t file_length(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

std::optional<std::string> finished_text(const Result<void>& result) {
    if (result) return std::nullopt;
    // Cancellation also arrives as an error, so it is singled out before the failure text is
    // built.
    if (is_cancelled(result.error())) return std::string();
    return result.error().full();
}

// Every step of a download after the install lock was taken.
Result<void> download_locked(const ModelDownloadJob& job, ProgressReporter& reporter) {
    const ModelSpec& spec = *job.spec;
    if (is_set(job.cancel)) return fail(cancelled());
    const fs::path model_path = model_file_path(spec, job.models_folder);
    if (auto protectd = protect_model_file(model_path); !protectd) return protectd;
    if (job.replace_installed) {
        // After this removal the flow goes on to the partial file, which may still save part of
        // the download.
        if (auto removed = remove_model_path(model_path); !removed) return removed;
    } else if (is_model_installed(spec, job.models_folder)) {
        auto verified = verify_model_file(spec, model_path, job.cancel);
        if (!verified && !is_cancelled(verified.error())) {
            // A full-size file that is not the published one would fail every
            // retry; removing it lets the next attempt fetch it afresh.
            std::error_code ignored;
            fs::remove(model_path, ignored);
        }
        return verified;
    }
    // From here on there is no usable installed file, and the partial one decides where to begin.
    const fs::path partial_path = partial_model_path(spec, job.models_folder);
    if (auto protectd = protect_model_file(partial_path); !protectd) return protectd;
    std::uint64_t start = file_length(partial_path);
    // A file longer than the model cannot be a prefix of it, so it is dropped and the fetch starts
    // over.
    if (start > spec.size_bytes) {
        std::error_code ec;
        fs::remove(partial_path, ec);
        if (ec) return fail(Error(ec.message()).context("Impossibile eliminare " + partial_path.string()));
        start = 0;
    }
    // A partial file of exactly the full size, as left by a run cancelled while verifying, skips
    // the network and goes straight to verification.
    if (start < spec.size_bytes) {
        if (auto fetched = download_model_ranges(spec, partial_path, start, job.cancel, reporter, job.http); !fetched) {
            return fetched;
        }
    }
    reporter.report(download_progress::Verifying{});
    if (auto verified = verify_model_file(spec, partial_path, job.cancel); !verified) {
        // A cancelled check proves nothing about the bytes, so the file is kept; any other failure
        // removes it, as resuming would only extend it.
        if (!is_cancelled(verified.error())) {
            std::error_code ignored;
            fs::remove(partial_path, ignored);
        }
        return verified;
    }
    std::error_code ec;
    // The rename comes after verification because is_model_installed trusts the name and size and
    // reads no contents.
    fs::rename(partial_path, model_path, ec);
    if (ec) return fail(Error(ec.message()).context("Impossibile completare il download del modello"));
    return {};
}

}  // namespace

// A last_reported_ of 0 means nothing was sent yet, so a first report of 0 bytes is stored as 1.
// For the catalogue model the step is 4,994,562 bytes: after that first report, 262,144 bytes stay
// silent, and the next report goes out once growth reaches the step. Reaching the total is always
// sent.
void ProgressReporter::report(const DownloadProgress& progress) {
    if (const auto* bytes = std::get_if<download_progress::Bytes>(&progress)) {
        const std::uint64_t grown = bytes->downloaded > last_reported_ ? bytes->downloaded - last_reported_ : 0;
        if (bytes->downloaded != bytes->total && last_reported_ != 0 && grown < step_) return;
        last_reported_ = bytes->downloaded == 0 ? 1 : bytes->downloaded;
    }
    sender_->send(download_event::Progress{progress});
}

// The start must equal the partial file's current length, since bytes go to the end of the file
// while the server is asked for them from start.
Result<void> download_model_ranges(const ModelSpec& spec, const fs::path& partial_path, std::uint64_t start,
                                   const CancelFlag& cancel, ProgressReporter& reporter, const HttpSettings& http) {
    const auto began = std::chrono::steady_clock::now();
    auto client = RangeClient::create(http);
    if (!client) return fail(client.error());
    if (auto protectd = protect_model_file(partial_path); !protectd) return protectd;
    const bool existed = model_path_exists(partial_path);
    auto file = open_for_append(partial_path, existed);
    if (!file) return fail(file.error());
    // Repeated after opening because the file may have just been created, with default access.
    if (auto protectd = protect_private_file(partial_path); !protectd) return protectd;

    reporter.report(download_progress::Bytes{start, spec.size_bytes});
    while (start < spec.size_bytes) {
        if (is_set(cancel)) return fail(cancelled());
        if (std::chrono::steady_clock::now() - began > kDownloadTimeLimit) {
            return fail("Tempo massimo per il download del modello superato");
        }
        // The end is inclusive: start 0 gives 16,777,215. The size caps the last range, and the
        // comparison with UINT64_MAX keeps the addition from wrapping.
        const std::uint64_t range_end =
            std::min(spec.size_bytes, start > UINT64_MAX - kRangeBytes ? UINT64_MAX : start + kRangeBytes) - 1;
        // Advances start by reference as pieces are written, while fetch keeps its own copy of the
        // start it asked for.
        const auto write_chunk = [&](std::string_view bytes) -> Result<void> {
            for (std::size_t offset = 0; offset < bytes.size(); offset += kTransferBufferBytes) {
                const std::string_view piece = bytes.substr(offset, kTransferBufferBytes);
                const std::uint64_t after = start + piece.size();
                // Tested before writing, so bytes beyond the requested range do not reach the
                // file.
                if (after < start || after > range_end + 1) {
                    return fail("Il file scaricato è più grande dell'intervallo previsto");
                }
                if (std::fwrite(piece.data(), 1, piece.size(), file->get()) != piece.size()) {
                    return fail(errno_error().context("Impossibile scrivere il modello sul disco (spazio esaurito?)"));
                }
                start = after;
                reporter.report(download_progress::Bytes{start, spec.size_bytes});
            }
            return {};
        };
        if (auto fetched = client->fetch(spec.download_url, start, range_end, spec.size_bytes, cancel, write_chunk);
            !fetched) {
            // What arrived before the failure stays in the file, and the next run continues from
            // its length.
            std::fflush(file->get());
            return fetched;
        }
        // A response can end without an error and still be short, for example when it carried no
        // length; asking for the next range would then leave a gap.
        if (start != range_end + 1) return fail("Download del modello interrotto: riprova per continuare");
    }
    return sync_to_disk(file->get());
}

void run_model_download(ModelDownloadJob job) {
    ProgressReporter reporter(job.spec->size_bytes, job.sender);
    Result<void> result;
    {
        // The inner scope frees the lock before Finished is sent, so a receiver that reacts by
        // starting a removal does not find it still held.
        std::unique_lock lock(model_install_lock(), std::try_to_lock);
        result = lock.owns_lock() ? download_locked(job, reporter) : Result<void>(fail(kInstallBusyText));
    }
    job.sender.send(download_event::Finished{finished_text(result)});
}

// The engine is unloaded first, even if the removal then fails because a download holds the lock.
void run_model_delete(ModelDeleteJob job) {
    unload_engine();
    job.sender.send(remove_model_files(*job.spec, job.models_folder));
}

Result<void> start_model_download(ModelDownloadJob job) {
    return spawn_named_thread(kDownloadThreadName,
                              [job = std::move(job)]() mutable { run_model_download(std::move(job)); });
}

Result<void> start_model_delete(ModelDeleteJob job) {
    return spawn_named_thread(kDeleteThreadName, [job = std::move(job)]() mutable { run_model_delete(std::move(job)); });
}

}  // namespace quillery
