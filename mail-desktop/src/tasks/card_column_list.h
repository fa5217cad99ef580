// A board column's scrolling list of cards of differing heights. Only the
// cards in view, a margin around them and the ones kept on purpose (the card
// being dragged) are built and laid out; the others count with the height
// they were measured at, or an estimate until they first come into view.
#pragma once

#include "qui/fluent.h"

#include <QSizeF>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillery {

// Card heights by content digest, each at the width it was last measured at.
class CardHeights {
public:
    std::optional<double> find(std::uint64_t content, double width) const;
    void store(std::uint64_t content, double width, double height);
    // The mean of the measured heights, for a card not measured yet.
    double estimate() const;

private:
    struct Measured {
        double width = 0;
        double height = 0;
    };
    std::unordered_map<std::uint64_t, Measured> measured_;
    double total_ = 0;
};

class CardColumnList final : public qui::Element,
                             public qui::StyleBuilder<CardColumnList>,
                             public qui::InteractiveBuilder<CardColumnList> {
public:
    using RenderCard = std::function<qui::AnyElement(std::size_t index, qui::Window&)>;
    // `contents` holds one digest per card, of everything its height depends on.
    CardColumnList(std::string id, std::vector<std::uint64_t> contents, RenderCard render,
                   std::shared_ptr<CardHeights> heights);

    // Builds the card at `index` wherever the list is scrolled.
    CardColumnList&& keep_built(std::size_t index) &&;
    // Hears the size of every card laid out, as it is laid out.
    CardColumnList&& on_card_laid_out(std::function<void(std::size_t index, QSizeF size)> fn) &&;

    bool keeps_children_out_of_flow() const override { return true; }
    void after_layout(qui::LayoutPass& pass) override;
    std::optional<std::uint64_t> content_fingerprint() const override { return 0; }

private:
    struct Span {
        std::size_t first = 0, last = 0;
    };
    std::vector<double> tops(const std::vector<double>& heights) const;
    static std::size_t first_ending_below(const std::vector<double>& tops, const std::vector<double>& heights, double y);
    static Span span_in_view(const std::vector<double>& tops, const std::vector<double>& heights, double offset,
                             double viewport);
    std::vector<std::size_t> to_build(Span span) const;
    qui::AnyElement render_card(std::size_t index, qui::LayoutPass& pass);
    // Measures the cards of `indices` not measured at `width`; false when all were.
    bool measure_new(const std::vector<std::size_t>& indices, double width, std::uint64_t style,
                     std::vector<double>& heights, qui::LayoutPass& pass);

    std::vector<std::uint64_t> contents_;
    RenderCard render_;
    std::shared_ptr<CardHeights> heights_;
    std::vector<std::size_t> kept_;
    std::function<void(std::size_t, QSizeF)> laid_out_;
};

}  // namespace quillery
