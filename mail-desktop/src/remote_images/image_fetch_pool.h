// The worker threads that fetch the remote pictures of mail: four threads fed
// by a bounded queue, so a mail with thousands of pictures can neither start
// thousands of connections nor grow memory without end. Requests of documents
// already dropped (budget 0) or whose answer nobody awaits are skipped
// before any network access.
#pragma once

#include "core/channel.h"
#include "images/pixel_budget.h"
#include "platform/http_agent.h"

#include <QImage>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillery {

inline constexpr std::size_t kImageFetchWorkers = 4;
inline constexpr std::size_t kImageFetchQueueCapacity = 256;
inline constexpr std::chrono::seconds kImageFetchTimeLimit{20};
inline constexpr std::size_t kMaxRemoteImageBytes = 15'728'640;
inline constexpr std::string_view kImageUserAgent = "Quillery";

// Nothing stands for a failure of any kind; a dropped sender means the same.
using ImageReply = Sender<std::optional<QImage>>;

struct ImageFetchRequest {
    std::string url;
    std::shared_ptr<PixelBudget> pixel_budget;
    ImageReply reply;
};

class ImageFetchPool {
public:
    // Starts the workers, each with its own HTTP agent under the policy (the
    // program passes public_network_policy(); only tests pass another). None
    // when not one thread could be started.
    static std::shared_ptr<ImageFetchPool> start(NetworkPolicy policy);
    // Closes the queue, so the workers skip what is left, and waits for the
    // fetches under way to end: no worker outlives its pool, so none is still
    // tearing down its TLS state while the process exits. The program's pool
    // lives until the process ends.
    ~ImageFetchPool();
    ImageFetchPool(const ImageFetchPool&) = delete;
    ImageFetchPool& operator=(const ImageFetchPool&) = delete;

    // Never waits: false (the request is dropped) when the queue is full.
    bool try_submit(ImageFetchRequest request);
    std::size_t worker_count() const { return workers_.size(); }

    struct Queue;

private:
    ImageFetchPool(std::shared_ptr<Queue> queue, std::vector<std::thread> workers)
        : queue_(std::move(queue)), workers_(std::move(workers)) {}
    std::shared_ptr<Queue> queue_;
    std::vector<std::thread> workers_;
};

// One fetch on a worker: GET with "Accept: image/*" (error statuses read like
// any other answer), a body of at most 15 MiB, the format taken from the bytes
// before the declared type, decoded against the document's pixel budget.
std::optional<QImage> fetch_remote_image(const ImageFetchRequest& request, HttpAgent& agent);

// The MIME type of a Content-Type header: the text before ";", trimmed and
// lower-cased; none for a header with other than tab and visible ASCII.
std::optional<std::string> mime_type_of(std::string_view content_type);

}  // namespace quillery
