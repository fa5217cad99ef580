/*
 * Chooses what the reader shows as a message's body, and frames it. render_body_area starts the
 * fetch of inline images, asks for the document and settles on a loading view, plain text or
 * rendered HTML. With the element it returns whether the banner about blocked images is due, which
 * only the HTML case can make true. body_container puts a body into the scrolling, focusable area
 * of the pane.
 */
#include "reader/body_area.h"

#include "reader/reader_state.h"
#include "remote_images/remote_content_rule.h"
#include "i18n/translator.h"
#include "mail_html/render_mail_html.h"
#include "qui/div.h"
#include "qui/text.h"
#include "reader/body_document.h"
#include "reader/message_opening.h"
#include "reader/plain_body.h"
#include "reader/reader_actions.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/icons.h"

namespace quillery {

// Joins the stored preference with the reader's own flag. The inner call has different argument
// types and picks the overload from the content rule, so this is no recursion.
bool remote_images_allowed(const Shell& shell, const ReaderPaneState& reader) {
    return remote_images_allowed(shell.user_preferences().remote_images, reader.show_remote_images);
}

BodyArea render_body_area(Shell& shell, ReaderPaneState& reader, const MailMessage& message, qui::Window& window) {
    start_inline_image_fetch(reader, shell, message);
    const auto [document, loading] = body_document(shell, reader, message);
    // Tested before the missing document: while loading there may be none yet, and the other order
    // would show plain text for a mail whose HTML is still on its way.
    if (loading) return {render_body_loading(shell, reader, message, window), false};
    if (!document) return {render_plain_body(shell, reader, message, window), false};
    // One value serves both the renderer and the banner flag, so the two cannot disagree: the
    // banner is due exactly when the document has remote images and they are held back.
    const bool allowed = remote_images_allowed(shell, reader);
    return {render_mail_html(document, shell.user_preferences().message_zoom, allowed, window),
            !allowed && document->has_remote_images};
}

// The text takes up the spare width, which pushes the button to the far end of the row; the last
// child is a one-pixel line that parts the banner from what follows.
qui::AnyElement remote_images_banner(Shell& shell, ReaderPaneState& reader) {
    const Theme& theme = current_theme();
    Button show("reader-show-images", ButtonVariant::Secondary, ButtonSize::Small);
    show.label = QString::fromStdString(tr("Mostra immagini"));
    show.handler = show_images_handler(shell, reader);
    return qui::into_element(
        qui::div()
            .id("reader-remote-banner")
            .flex()
            .flex_col()
            .flex_shrink_0()
            .child(qui::div()
                       .flex()
                       .flex_row()
                       .items_center()
                       .gap(8)
                       .py(6)
                       .px(24)
                       .bg(theme.surface_subtle)
                       .text_size(13)
                       .child(icon("eye.slash", 13, theme.text_muted))
                       .child(qui::text(QString::fromStdString(tr("Immagini esterne bloccate per privacy")))
                                  .text_color(theme.text_secondary)
                                  .flex_1())
                       .child(std::move(show)))
            .child(qui::div().w_full().h(1).flex_shrink_0().bg(theme.border)));
}

// The body must not be null, since its style is changed before it is moved into the container. The
// message's id is part of the element id, so the containers of two mails are told apart.
qui::AnyElement body_container(const MailMessage& message, const QString& subject, qui::AnyElement body) {
    // A column stretches the document to the pane's width (a row would lay it out at its content width,
    // cutting it off in a narrow pane); it keeps its full height and the container scrolls.
    body->style().flex_shrink = 0;
    // A stop of its own, so that the keyboard reaches and scrolls a mail with no link in it.
    return qui::into_element(qui::div()
                                 .id("message-body-" + message.id)
                                 .flex()
                                 .flex_col()
                                 .flex_1()
                                 .min_h(0)
                                 .overflow_y_scroll()
                                 .focusable()
                                 .focus_ring_inset()
                                 .role(qui::AccessibleRole::Group)
                                 .accessible_name(subject)
                                 .child(std::move(body)));
}

}  // namespace quillery
