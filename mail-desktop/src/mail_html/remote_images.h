// The hook through which rendered mail shows remote images. The renderer
// never fetches: the reading pane installs a loader (a framework global)
// that fetches under the remote-content rule, decodes against the
// document's pixel budget and redraws when a picture arrives. Without a
// loader, remote images stay placeholders.
#pragma once

#include "mail_html/mail_document.h"

#include <QImage>

#include <memory>
#include <optional>

namespace quillery {

class RemoteImageLoader {
public:
    virtual ~RemoteImageLoader() = default;
    // Called on every render of a document, allowed or not: drops the entries
    // of documents that are gone and records this one.
    virtual void sweep_and_register(const SharedMailDocument& document) = 0;
    // Asked once per frame for an allowed remote image: the picture when it
    // has arrived, nothing while it loads or after it failed. Never blocks.
    virtual std::optional<QImage> request(const RemoteImageSource& source) = 0;
};

struct RemoteImageLoaderSlot {
    std::shared_ptr<RemoteImageLoader> loader;
};

}  // namespace quillery
