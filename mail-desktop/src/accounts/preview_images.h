// The images a signature preview may fetch: https addresses on public hosts
// only, so that a signature cannot make the program call into the local
// network or fetch over plain http.
#pragma once

#include "mail_html/remote_images.h"

#include <memory>
#include <string_view>

namespace quillery {

bool is_public_https_image(std::string_view url);

// Passes only public https images on to the loader it wraps.
class PublicHttpsImages final : public RemoteImageLoader {
public:
    explicit PublicHttpsImages(std::shared_ptr<RemoteImageLoader> inner) : inner_(std::move(inner)) {}
    void sweep_and_register(const SharedMailDocument& document) override { inner_->sweep_and_register(document); }
    std::optional<QImage> request(const RemoteImageSource& source) override;

private:
    std::shared_ptr<RemoteImageLoader> inner_;
};

}  // namespace quillery
