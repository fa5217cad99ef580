/*
 * Decides whether a picture of the mail is shown, how large it is, and what stands in its place
 * when there is no frame. look_of gathers the frame, ratio and width, and both image_item_drawn
 * and render_image_item judge by its result, so the two follow the same rules. Sizes declared by
 * the mail win over the frame's own. A picture that may still arrive holds its declared space
 * empty, while one that will not arrive gives way to its alternative text.
 */
#include "mail_html/box_painting.h"
#include "qui/div.h"
#include "qui/image.h"
#include "qui/text.h"

namespace quillery {

namespace {

// No frame has two meanings. With missing_for_good false the picture may come in a later frame and
// its space stays blank; with true the alternative text is shown.
struct Picture {
    std::optional<QImage> frame;
    bool missing_for_good = false;
};

// The permission is tested before the loader, so a forbidden picture is never requested. A missing
// loader is not final, unlike a missing permission. A decoded source must hold a non-null pointer.
Picture find_picture(MailRenderContext& context, const ImageSource& source) {
    if (const auto* decoded = std::get_if<std::shared_ptr<const DecodedPicture>>(&source)) return {(*decoded)->frame, false};
    if (const auto* remote = std::get_if<RemoteImageSource>(&source)) {
        if (!context.allow_remote_images) return {std::nullopt, true};
        if (!context.remote_loader) return {std::nullopt, false};
        return {context.remote_loader->request(*remote), false};
    }
    return {std::nullopt, true};
}

// Callers need an element even for a picture that is not drawn, so they get one that takes no
// room.
qui::AnyElement empty_element() { return qui::into_element(qui::div().w(0).h(0).flex_shrink_0()); }

// Used when no size is known: the chip is as large as its text, instead of filling a box of the
// picture's size.
qui::AnyElement alt_chip(MailRenderContext& context, const SharedText& alt) {
    return qui::into_element(qui::div()
                                 .flex_shrink_0()
                                 .py(context.scaled(2))
                                 .px(context.scaled(6))
                                 .rounded(4)
                                 .border(1)
                                 .border_color(context.theme.border)
                                 .text_size(context.scaled(12))
                                 .line_height(qui::LineHeight::px(context.scaled(16)))
                                 .text_color(context.theme.text_muted)
                                 .child(qui::text(QString::fromStdString(*alt))));
}

// How a picture of the document shows: its frame (when there is one) and
// the size it takes.
struct ImageLook {
    Picture picture;
    std::optional<QSize> natural;
    // Width divided by height.
    std::optional<double> ratio;
    std::optional<CssLength> width;
    // True when a height can be worked out: from width and ratio together, or from a declared
    // height. A width alone is not enough.
    bool sized = false;
    // A frame smaller than 3 by 3 pixels (a tracking pixel) takes no room.
    bool tiny = false;

    // Whether it is drawn at all (an element of its own).
    bool drawn(const ImageItem& item) const {
        // The tiny test overrules the rest, so a 1 by 1 frame stays hidden even if the mail
        // declares it as 600 by 400. An awaited picture of unknown size is not drawn until its
        // frame comes.
        return !tiny && (picture.frame || sized || (picture.missing_for_good && !item.alt->empty()));
    }
};

ImageLook look_of(MailRenderContext& context, const ImageItem& item) {
    ImageLook look;
    look.picture = find_picture(context, item.source);
    Picture& picture = look.picture;
    // An empty frame is dropped here, so later code can rely on a kept frame being at least 1 by
    // 1. That also keeps the ratio below from dividing by zero.
    if (picture.frame && !picture.frame->isNull() && picture.frame->width() >= 1 && picture.frame->height() >= 1)
        look.natural = picture.frame->size();
    else
        picture.frame.reset();
    const auto& natural = look.natural;
    // Both sides must be under 3: a 1 by 1 frame is tiny, a 1 by 20 one is not.
    look.tiny = natural && natural->width() < 3 && natural->height() < 3;
    // A declared 300 by 100 gives a ratio of 3 even if the frame has other proportions. A
    // percentage has no pixel value to divide, so the frame's own ratio is used then.
    if (item.width && item.width->is_px() && item.height && *item.height > 0) look.ratio = item.width->value / *item.height;
    else if (natural) look.ratio = static_cast<double>(natural->width()) / natural->height();
    look.width = item.width;
    // A declared height alone is turned into a width: for a frame of 200 by 100 and a height of
    // 50, the ratio 2 gives a width of 100.
    if (!look.width) {
        if (look.ratio && item.height) look.width = CssLength::px(static_cast<float>(*look.ratio * *item.height));
        else if (natural) look.width = CssLength::px(static_cast<float>(natural->width()));
    }
    look.sized = (look.width && look.ratio) || item.height;
    return look;
}

}  // namespace

// Not a mere question: look_of may ask the loader for a remote picture.
bool image_item_drawn(MailRenderContext& context, const ImageItem& item) { return look_of(context, item).drawn(item); }

qui::AnyElement render_image_item(MailRenderContext& context, const ImageItem& item,
                                  std::optional<TextAlign> caller_align) {
    ImageLook look = look_of(context, item);
    if (!look.drawn(item)) return empty_element();
    const Picture& picture = look.picture;
    const std::optional<double>& ratio = look.ratio;
    const std::optional<CssLength>& width = look.width;
    const bool sized = look.sized;
    qui::AnyElement element;
    if (picture.frame) {
        // Fill stretches the picture over the box, whose size is set below, so a ratio declared by
        // the mail can distort it.
        element = qui::into_element(qui::div().child(qui::image(*picture.frame).object_fit(qui::ObjectFit::Fill).size_full()));
    } else if (picture.missing_for_good && sized) {
        element = qui::into_element(qui::div()
                                        .bg(context.theme.surface_subtle)
                                        .rounded(4)
                                        .p(4)
                                        .items_center()
                                        .justify_center()
                                        .text_size(context.scaled(11))
                                        .line_height(qui::LineHeight::px(context.scaled(14)))
                                        .text_color(context.theme.text_muted)
                                        .text_center()
                                        .child(qui::text(QString::fromStdString(*item.alt))));
    } else if (picture.missing_for_good && !item.alt->empty()) {
        element = alt_chip(context, item.alt);
    } else {
        // Given the drawn() check above, only an awaited picture with a known size gets here; the
        // empty box holds its place.
        element = qui::into_element(qui::div());
    }

    qui::Style& style = element->style();
    // The alternative text chip skips this block and keeps its natural size.
    if (picture.frame || sized) {
        style.flex_shrink = 0;
        style.overflow_x = style.overflow_y = qui::Overflow::Hidden;
        // A width of 150% is cut to 100%. A pixel width is capped at the width of the parent, and
        // the height follows by the ratio: at scale 1, a picture of 1200 by 600 in a space 600
        // wide shows as 600 by 300.
        if (width && width->is_percent()) {
            style.width = qui::pct(std::clamp(width->value, 0.0f, 100.0f));
        } else if (width) {
            style.width = qui::px(context.scaled(width->value));
            style.max_width = qui::pct(100);
        }
        // The height is set only when there is no ratio. Setting both would keep the full height
        // when the width is capped.
        if (ratio) style.aspect_ratio = *ratio;
        else if (item.height) style.height = qui::px(context.scaled(*item.height));
    }
    if (caller_align) style.align_self = placement_of(*caller_align);
    // Without a frame there is no image to announce.
    if (picture.frame) {
        element->interactivity().role = qui::AccessibleRole::Image;
        element->interactivity().accessible_name = QString::fromStdString(*item.alt);
    }
    if (item.link) make_link(context, *element, "html-img", *item.link);
    return element;
}

}  // namespace quillery
