// The remote-image loader the renderer asks at every frame: it answers at
// once from its cache, starts a download on the first request of a source,
// and redraws when the picture (or the failure) arrives. Downloads belong to
// their document: once a document is gone its budget drops to 0, its
// pictures are released and its queued downloads are skipped. Lives on the
// UI thread only.
#pragma once

#include "mail_html/remote_images.h"
#include "qui/channel.h"
#include "remote_images/image_fetch_pool.h"

#include <QImage>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillery {

class RemoteImageCache final : public RemoteImageLoader {
public:
    // make_pool is called once, at the first download; redraw after every
    // answer that arrives later than the request.
    RemoteImageCache(std::function<std::shared_ptr<ImageFetchPool>()> make_pool, std::function<void()> redraw);

    void sweep_and_register(const SharedMailDocument& document) override;
    std::optional<QImage> request(const RemoteImageSource& source) override;

    // What the reader does when it drops a document from its own cache: the
    // budget goes to 0 and the document's pictures are released at once.
    void release_document(const MailDocument& document);

    std::size_t document_count() const { return documents_.size(); }
    // Whether the source was requested and is not yet released.
    bool holds(const RemoteImageSource& source) const;
    // Whether the source's download has ended, with or without a picture.
    bool finished(const RemoteImageSource& source) const;

private:
    struct Key {
        std::string url;
        const PixelBudget* budget = nullptr;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Asset {
        // Set once the download has ended; an inner none is a failure.
        std::optional<std::optional<QImage>> result;
        std::optional<qui::Receiver<std::optional<QImage>>> reply;
    };
    struct DocumentEntry {
        std::weak_ptr<const MailDocument> document;
        std::vector<RemoteImageSource> sources;
    };

    static Key key_of(const RemoteImageSource& source) { return {source.url, source.pixel_budget.get()}; }
    void start_download(const RemoteImageSource& source, Asset& asset);
    void release_sources(const std::vector<RemoteImageSource>& sources);

    std::function<std::shared_ptr<ImageFetchPool>()> make_pool_;
    std::function<void()> redraw_;
    bool pool_made_ = false;
    std::shared_ptr<ImageFetchPool> pool_;
    std::unordered_map<const PixelBudget*, DocumentEntry> documents_;
    std::unordered_map<Key, Asset, KeyHash> assets_;
};

// Installs the program's loader as the framework's global: its workers
// connect only to public addresses, and every window is redrawn when a
// picture arrives.
void install_remote_image_loader();

// Releases a dropped document's pictures through the installed loader; does
// nothing when none is installed.
void release_remote_images(const MailDocument& document);

}  // namespace quillery
