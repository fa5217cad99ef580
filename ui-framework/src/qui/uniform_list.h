#pragma once

#include "qui/fluent.h"

namespace qui {

// A scrolling list of rows that all have the height of the first one; only
// the rows in view are rendered and laid out, so lists of any length cost
// the same per frame.
class UniformList : public Element, public StyleBuilder<UniformList>, public InteractiveBuilder<UniformList> {
public:
    using RenderRows = std::function<std::vector<AnyElement>(std::size_t begin, std::size_t end, Window&)>;
    UniformList(std::string id, std::size_t count, RenderRows render);

    bool keeps_children_out_of_flow() const override { return true; }
    void after_layout(LayoutPass& pass) override;
    std::optional<std::uint64_t> content_fingerprint() const override {
        return is_exactly<UniformList>() ? std::optional<std::uint64_t>(0) : std::nullopt;
    }
    std::size_t row_count() const { return count_; }
    double row_height() const { return row_height_; }
    // The item index of the first row rendered in the last frame.
    std::size_t first_rendered_row() const { return first_rendered_; }

private:
    std::vector<AnyElement> render_rows(std::size_t begin, std::size_t end, Window& window);

    std::size_t count_;
    RenderRows render_;
    double row_height_ = 0;
    std::size_t first_rendered_ = 0;
};

inline UniformList uniform_list(std::string id, std::size_t count, UniformList::RenderRows render) {
    return UniformList(std::move(id), count, std::move(render));
}

}  // namespace qui
