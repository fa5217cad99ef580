/*
 * Answers picture requests from memory and ties each download to the document that needs it.
 * request looks up the asset and starts a download for a new one; the answer comes back on the UI
 * thread, fills in the result and triggers a redraw. sweep_and_register notes live documents and
 * releases those that have expired, while release_document does so at once. Both end in
 * release_sources. The address of the pixel budget stands for the document throughout.
 */
#include "remote_images/remote_image_cache.h"

#include "qui/app.h"
#include "qui/window.h"

namespace quillery {

namespace {

// A dropped document's budget: every later decode of its pictures fails,
// and its queued downloads are skipped.
void exhaust(PixelBudget& budget) {
    while (budget.remaining() > 0) budget.charge(budget.remaining());
}

}  // namespace

// The budget is part of the key, so the same URL in two documents is two assets with separate
// downloads.
std::size_t RemoteImageCache::KeyHash::operator()(const Key& key) const {
    return std::hash<std::string>{}(key.url) ^ (std::hash<const void*>{}(key.budget) * 31);
}

RemoteImageCache::RemoteImageCache(std::function<std::shared_ptr<ImageFetchPool>()> make_pool,
                                   std::function<void()> redraw)
    : make_pool_(std::move(make_pool)), redraw_(std::move(redraw)) {}

void RemoteImageCache::sweep_and_register(const SharedMailDocument& document) {
    std::vector<RemoteImageSource> released;
    for (auto it = documents_.begin(); it != documents_.end();) {
        if (it->second.document.expired()) {
            // Copied out before the entry is erased, since the sources go with it.
            released.insert(released.end(), it->second.sources.begin(), it->second.sources.end());
            it = documents_.erase(it);
        } else {
            ++it;
        }
    }
    release_sources(released);

    // A null document only sweeps.
    if (!document || document->remote_images.empty()) return;
    const PixelBudget* budget = document->remote_images.front().pixel_budget.get();
    // The list of sources is copied only at the first registration, not at each call for the same
    // document.
    if (!documents_.contains(budget)) documents_.emplace(budget, DocumentEntry{document, document->remote_images});
}

void RemoteImageCache::release_document(const MailDocument& document) {
    if (document.remote_images.empty()) return;
    // Removes the entry so that a later sweep does not release it again. The sources come from the
    // document itself, so this also works if it was never registered.
    documents_.erase(document.remote_images.front().pixel_budget.get());
    release_sources(document.remote_images);
}

void RemoteImageCache::release_sources(const std::vector<RemoteImageSource>& sources) {
    for (const RemoteImageSource& source : sources) {
        // Set to zero before the asset goes, so a worker that reaches the request skips it.
        if (source.pixel_budget) exhaust(*source.pixel_budget);
        assets_.erase(key_of(source));  // a pending answer then finds nobody waiting
    }
}

std::optional<QImage> RemoteImageCache::request(const RemoteImageSource& source) {
    // Only the first request for a key downloads. A failure stays stored as well, so it is not
    // retried until the source is released.
    auto [it, first] = assets_.try_emplace(key_of(source));
    if (first) start_download(source, it->second);
    const Asset& asset = it->second;
    // Pending and failed look the same to the caller; finished() tells them apart.
    return asset.result ? *asset.result : std::nullopt;
}

void RemoteImageCache::start_download(const RemoteImageSource& source, Asset& asset) {
    if (!pool_made_) {
        // Set before the attempt, so a pool that could not be started is not tried again for each
        // picture.
        pool_made_ = true;
        pool_ = make_pool_ ? make_pool_() : nullptr;
    }
    auto [sender, receiver] = qui::oneshot_channel<std::optional<QImage>>();
    if (!pool_ || !pool_->try_submit({source.url, source.pixel_budget, std::move(sender)})) {
        // The outer value is set and the inner one is empty, meaning failed. A plain nullopt would
        // leave the asset pending for ever.
        asset.result = std::optional<QImage>();  // no pool or a full queue: nothing, at once
        return;
    }
    const Key key = key_of(source);
    // Delivered on the UI thread only while the asset (holding the receiver) exists.
    receiver.on_ui([this, key](std::optional<QImage> picture) {
        // Looked up by key because the asset may have been released while the download ran.
        auto found = assets_.find(key);
        if (found == assets_.end()) return;
        found->second.result = std::move(picture);
        if (redraw_) redraw_();
    });
    // The asset keeps the receiver, so erasing the asset also gives up the reply.
    asset.reply = std::move(receiver);
}

bool RemoteImageCache::holds(const RemoteImageSource& source) const { return assets_.contains(key_of(source)); }

bool RemoteImageCache::finished(const RemoteImageSource& source) const {
    auto found = assets_.find(key_of(source));
    return found != assets_.end() && found->second.result.has_value();
}

void install_remote_image_loader() {
    auto cache = std::make_shared<RemoteImageCache>([] { return ImageFetchPool::start(public_network_policy()); },
                                                    [] {
                                                        // The cache does not know which window shows the
                                                        // document, so all are notified.
                                                        for (qui::Window* window : qui::App::get().windows())
                                                            window->notify();
                                                    });
    qui::App::get().set_global(std::make_shared<RemoteImageLoaderSlot>(RemoteImageLoaderSlot{std::move(cache)}));
}

void release_remote_images(const MailDocument& document) {
    auto* slot = qui::App::get().global<RemoteImageLoaderSlot>();
    if (!slot) return;
    // Another kind of loader may be installed; the cast then gives null and nothing happens.
    if (auto* cache = dynamic_cast<RemoteImageCache*>(slot->loader.get())) cache->release_document(document);
}

}  // namespace quillery
