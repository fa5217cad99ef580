// The state of one render of a mail document, handed to every element
// builder, and the builders themselves.
#pragma once

#include "mail_html/mail_document.h"
#include "mail_html/mail_text.h"
#include "mail_html/remote_images.h"
#include "mail_html/render_window.h"
#include "qui/element.h"
#include "text_selection/selection_pass.h"
#include "theme/theme.h"

#include <memory>
#include <optional>
#include <string>

namespace quillery {

struct HoveredLink {
    std::optional<std::uint32_t> link;
};

struct MailRenderContext {
    SelectionPass selection;
    std::optional<std::uint32_t> hovered_link;
    QString monospace_family = QStringLiteral("Consolas");
    SharedMailDocument document;
    std::shared_ptr<HoveredLink> hover_state;
    std::uint64_t element_counter = 0;
    Theme theme;
    bool dark = false;
    float scale = 1;
    bool allow_remote_images = false;
    bool continuation = false;
    RemoteImageLoader* remote_loader = nullptr;
    std::shared_ptr<MailShapeCache> shapes;
    std::shared_ptr<RenderMemory> memory;

    // The next id of a linked text, box or image ("html-text-0", ...).
    std::string next_element_id(std::string_view prefix) { return std::string(prefix) + "-" + std::to_string(element_counter++); }
    double scaled(float px) const { return static_cast<double>(px) * scale; }
};

qui::AnyElement render_block_stack(MailRenderContext& context, const std::vector<Block>& blocks);
qui::AnyElement render_block(MailRenderContext& context, const Block& block);
qui::AnyElement render_paragraph(MailRenderContext& context, const Paragraph& paragraph);
qui::AnyElement render_list(MailRenderContext& context, const ListBlock& list);
// `identity` keys the text's shapes across frames; the text's own address
// unless the piece drawn is derived from it.
qui::AnyElement render_styled_text(MailRenderContext& context, const StyledText& text, const void* identity = nullptr);
// The box of a BoxBlock or an InlineBox, placed by the caller's alignment.
qui::AnyElement render_box(MailRenderContext& context, const std::vector<Block>& blocks,
                           const std::optional<std::uint32_t>& link, const BoxStyle& style,
                           std::optional<TextAlign> caller_align);
qui::AnyElement render_image_item(MailRenderContext& context, const ImageItem& item,
                                  std::optional<TextAlign> caller_align);
// Whether render_image_item gives the item an element of its own (it asks
// the loader for a remote picture, as drawing it would).
bool image_item_drawn(MailRenderContext& context, const ImageItem& item);
qui::AnyElement render_table(MailRenderContext& context, const TableBlock& table);

}  // namespace quillery
