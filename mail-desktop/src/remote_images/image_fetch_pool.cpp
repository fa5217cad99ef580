/*
 * Fetches and decodes pictures on worker threads, away from the caller. try_submit puts a request
 * into the shared queue; a worker takes it, skips it or fetches it, and sends the picture or
 * nothing through the request's reply. The pool and its workers share ownership of the queue, and
 * closing it is what ends the worker loops.
 */
#include "remote_images/image_fetch_pool.h"

#include "core/ascii.h"
#include "core/unicode.h"
#include "images/image_decoding.h"
#include "mail_html/mail_images.h"
#include "qui/executor.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace quillery {

// The bounded queue the workers share; its mutex is held only while a worker
// waits for and takes one request, never during a fetch.
struct ImageFetchPool::Queue {
    // Guards both `requests` and `closed`.
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<ImageFetchRequest> requests;
    bool closed = false;

    bool try_push(ImageFetchRequest request) {
        {
            std::lock_guard lock(mutex);
            // Requests already taken by a worker no longer count, so with four workers up to 260
            // can be unfinished: 256 waiting and 4 in progress.
            if (closed || requests.size() >= kImageFetchQueueCapacity) return false;
            requests.push_back(std::move(request));
        }
        // Called after the lock is released, so the woken worker does not run straight into a held
        // mutex.
        ready.notify_one();
        return true;
    }

    // None once closed.
    std::optional<ImageFetchRequest> take() {
        std::unique_lock lock(mutex);
        // The condition is tested before sleeping and after every wake-up, so neither an earlier
        // push nor a spurious wake-up causes harm.
        ready.wait(lock, [&] { return closed || !requests.empty(); });
        if (closed) return std::nullopt;
        ImageFetchRequest request = std::move(requests.front());
        requests.pop_front();
        return request;
    }

    void close() {
        {
            std::lock_guard lock(mutex);
            closed = true;
            requests.clear();
        }
        // Every idle worker has to wake; one left waiting would block the join in the pool's
        // destructor for good.
        ready.notify_all();
    }
};

namespace {

void image_fetch_worker(const std::shared_ptr<ImageFetchPool::Queue>& queue, const NetworkPolicy& policy) {
    // One agent per worker, kept for all its requests and never shared between threads.
    HttpAgent agent(kImageFetchTimeLimit, std::string(kImageUserAgent), false, policy);
    while (auto request = queue->take()) {
        // A document already dropped, or an answer nobody waits for: no network access.
        if (!request->reply.is_open() || !request->pixel_budget || request->pixel_budget->remaining() == 0) continue;
        std::optional<QImage> picture;
        // An exception leaving a thread function would end the whole program; here it becomes an
        // answer without a picture.
        try {
            picture = fetch_remote_image(*request, agent);
        } catch (...) {
            picture.reset();
        }
        request->reply.send(std::move(picture));
    }
}

}  // namespace

std::shared_ptr<ImageFetchPool> ImageFetchPool::start(NetworkPolicy policy) {
    auto queue = std::make_shared<Queue>();
    std::vector<std::thread> workers;
    workers.reserve(kImageFetchWorkers);  // no throw between a start and its keeping
    for (std::size_t index = 0; index < kImageFetchWorkers; ++index) {
        try {
            workers.push_back(qui::start_named_thread("mail-image-" + std::to_string(index),
                                                      [queue, policy] { image_fetch_worker(queue, policy); }));
        } catch (...) {
            // A thread that cannot start is skipped; the others serve the queue.
        }
    }
    // Without workers nobody would take the requests, so the caller gets null instead of a pool
    // that never answers.
    if (workers.empty()) return nullptr;
    return std::shared_ptr<ImageFetchPool>(new ImageFetchPool(std::move(queue), std::move(workers)));
}

ImageFetchPool::~ImageFetchPool() {
    // Has to come before the joins, since the workers leave their loop only once the queue is
    // closed.
    queue_->close();
    for (std::thread& worker : workers_) worker.join();
}

bool ImageFetchPool::try_submit(ImageFetchRequest request) { return queue_->try_push(std::move(request)); }

std::optional<std::string> mime_type_of(std::string_view content_type) {
    for (char c : content_type) {
        // Bytes above 0x7e fail whether char is signed or not: as negative values they are below
        // 0x20. The whole header is checked, parameters included, so "Image/PNG; q=1" gives
        // "image/png".
        if (c != '\t' && (c < 0x20 || c > 0x7e)) return std::nullopt;
    }
    return ascii::to_lower(unicode::trim(content_type.substr(0, content_type.find(';'))));
}

std::optional<QImage> fetch_remote_image(const ImageFetchRequest& request, HttpAgent& agent) {
    // Checked again because the document may have been dropped since the worker looked.
    if (!request.pixel_budget || request.pixel_budget->remaining() == 0) return std::nullopt;
    const auto answer = agent.get(request.url, kMaxRemoteImageBytes, "image/*");
    if (!answer) return std::nullopt;
    std::optional<ImageKind> format = image_format_of_bytes(answer->body);
    if (!format && answer->content_type) {
        if (const auto mime = mime_type_of(*answer->content_type)) format = image_format_of_mime(*mime);
    }
    if (!format) return std::nullopt;
    const auto image = decode_image(*format, answer->body, *request.pixel_budget);
    if (!image) return std::nullopt;
    // The decoder's result is read as PNG, whatever format the picture arrived in.
    QImage frame = QImage::fromData(image->bytes, "PNG");
    if (frame.isNull()) return std::nullopt;
    return frame;
}

}  // namespace quillery
