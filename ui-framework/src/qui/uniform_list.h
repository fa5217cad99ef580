#pragma once

#include "qui/fluent.h"

#include <optional>

namespace qui {

// A scrolling list that renders and lays out only the rows in view, so lists
// of any length cost the same per frame. Each row takes the height its
// content asks; a row not laid out yet counts as tall as the rows measured so
// far on average. When rows change height the first row in view stays where
// it is, and a kept row (the selected one, say) that was in view stays in view.
class UniformList : public Element, public StyleBuilder<UniformList>, public InteractiveBuilder<UniformList> {
public:
    using RenderRows = std::function<std::vector<AnyElement>(std::size_t begin, std::size_t end, Window&)>;
    UniformList(std::string id, std::size_t count, RenderRows render);

    // The row to keep in view while rows change height, as long as the user
    // does not scroll it away.
    UniformList&& keep_in_view(std::optional<std::size_t> index) && {
        kept_ = index;
        return std::move(*this);
    }

    bool keeps_children_out_of_flow() const override { return true; }
    void after_layout(LayoutPass& pass) override;
    std::optional<std::uint64_t> content_fingerprint() const override {
        return is_exactly<UniformList>() ? std::optional<std::uint64_t>(0) : std::nullopt;
    }
    std::size_t row_count() const { return count_; }
    // The item index of the first row rendered in the last frame.
    std::size_t first_rendered_row() const { return first_rendered_; }

private:
    struct Rows;
    struct Placed;
    std::vector<AnyElement> render_rows(std::size_t begin, std::size_t end, Window& window);
    // Renders and lays out the rows from the one at `offset` down to the end
    // of the view; the heights met are recorded in `rows`.
    std::vector<Placed> place_rows(LayoutPass& pass, Rows& rows, double offset, const QRectF& inner);

    std::size_t count_;
    RenderRows render_;
    std::optional<std::size_t> kept_;
    std::size_t first_rendered_ = 0;
};

inline UniformList uniform_list(std::string id, std::size_t count, UniformList::RenderRows render) {
    return UniformList(std::move(id), count, std::move(render));
}

}  // namespace qui
