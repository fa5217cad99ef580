// The download of the catalogue model in resumable byte ranges, and the
// removal of its files; each runs on a thread of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "core/cancellation.h"
#include "core/channel.h"
#include "core/error.h"
#include "model/model_catalog.h"
#include "model/range_fetch.h"

namespace quillery {

namespace download_progress {
struct Bytes {
    std::uint64_t downloaded = 0;
    std::uint64_t total = 0;
    bool operator==(const Bytes&) const = default;
};
struct Verifying {
    bool operator==(const Verifying&) const = default;
};
}  // namespace download_progress

using DownloadProgress = std::variant<download_progress::Bytes, download_progress::Verifying>;

namespace download_event {
struct Progress {
    DownloadProgress progress;
};
// None: installed; empty text: cancelled; otherwise the failure's whole chain.
struct Finished {
    std::optional<std::string> failure;
};
}  // namespace download_event

using ModelDownloadEvent = std::variant<download_event::Progress, download_event::Finished>;

struct ModelDownloadJob {
    std::filesystem::path models_folder;
    const ModelSpec* spec = nullptr;
    CancelFlag cancel;
    Sender<ModelDownloadEvent> sender;
    HttpSettings http;
    // The installed file is known to be damaged (a load found it is not the
    // model): it goes before the download instead of being checked again.
    bool replace_installed = false;
};

// Sends Bytes reports about every 1/500 of the size, plus the first and the
// last, and every Verifying.
class ProgressReporter {
public:
    ProgressReporter(std::uint64_t size_bytes, const Sender<ModelDownloadEvent>& sender)
        : step_(size_bytes / 500), sender_(&sender) {}
    void report(const DownloadProgress& progress);

private:
    std::uint64_t last_reported_ = 0;
    std::uint64_t step_;
    const Sender<ModelDownloadEvent>* sender_;
};

void run_model_download(ModelDownloadJob job);
// Appends bytes start.. of the model to the partial file, 16 MiB per request.
Result<void> download_model_ranges(const ModelSpec& spec, const std::filesystem::path& partial_path,
                                   std::uint64_t start, const CancelFlag& cancel, ProgressReporter& reporter,
                                   const HttpSettings& http);

struct ModelDeleteJob {
    std::filesystem::path models_folder;
    const ModelSpec* spec = nullptr;
    Sender<Result<void>> sender;
};

void run_model_delete(ModelDeleteJob job);

// Start the jobs on their named threads; an error holds the system's text.
Result<void> start_model_download(ModelDownloadJob job);
Result<void> start_model_delete(ModelDeleteJob job);

}  // namespace quillery
