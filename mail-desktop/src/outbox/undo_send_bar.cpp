/*
 * Draws the floating card that counts down an item's undo delay and offers to cancel the send or
 * make it at once. Each render works out the time left from the marker's deadline and asks for
 * another frame while some remains, so no counter is kept here. The outbox state is only read; the
 * buttons act through the shell's methods.
 */
#include "outbox/undo_send_bar.h"

#include "ui/accessible.h"
#include "shell/shell.h"
#include "ui/raised_card.h"
#include "i18n/translator.h"
#include "qui/animation.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/icons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace quillery {

namespace {

using OutboxAction = void (Shell::*)(const std::string&);

qui::AnyElement bar_button(Shell& shell, const std::string& item_id, const char* id,
                           const char* label, OutboxAction action, qui::Window& window) {
    // A click can come after the shell is gone, so the handler holds a weak pointer and then does
    // nothing. The item id is copied because the marker it comes from may have been replaced by
    // then.
    std::weak_ptr<Shell> weak = shell.weak_shell();
    const QString text = QString::fromStdString(tr(label));
    return accessible(Button(id, ButtonVariant::Ghost, ButtonSize::Small)
                          .with_label(text)
                          .on_click([weak, item_id, action](const qui::ClickEvent&, qui::Window&) {
                              if (auto self = weak.lock()) ((*self).*action)(item_id);
                          })
                          .render(window),
                      qui::AccessibleRole::Button, text);
}

}  // namespace

std::int64_t undo_countdown_seconds(std::chrono::nanoseconds remaining) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(remaining);
    // Whole seconds and the rest are converted apart and then added: 4.2 s gives 4 and 200,000,000
    // ns, so 4.2, which rounds up to 5.
    const float seconds = static_cast<float>(whole.count()) + static_cast<float>((remaining - whole).count()) / 1e9f;
    const float up = std::ceil(seconds);
    if (std::isnan(up)) return 0;
    // Converting a float outside the integer's range is undefined, so the bounds are tested first.
    // The largest int64 becomes 2^63 as a float, one more than fits, hence >= and not >.
    if (up >= static_cast<float>(std::numeric_limits<std::int64_t>::max())) return std::numeric_limits<std::int64_t>::max();
    if (up <= static_cast<float>(std::numeric_limits<std::int64_t>::min())) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(up);
}

qui::AnyElement render_undo_send_toast(Shell& shell, const OutboxState& outbox, bool toast_shown, qui::Window& window) {
    if (!outbox.undo_send) return nullptr;
    const UndoSendMarker& marker = *outbox.undo_send;
    const Theme& theme = current_theme();
    // A deadline already past counts as zero, which also ends the requests for further frames.
    const auto remaining = std::max(marker.deadline - shell.shell_executor().steady_now(), std::chrono::steady_clock::duration::zero());
    if (remaining > std::chrono::steady_clock::duration::zero()) window.request_animation_frame();
    const std::int64_t seconds = undo_countdown_seconds(remaining);
    const std::string text = seconds >= 1 ? tr_args("Invio tra %lld s", {seconds}) : tr("Invio in corso…");

    qui::Div card = raised_card("undo-send", theme)
                        .child(icon("paperplane.fill", 13, theme.accent))
                        .child(qui::div().min_w(110).child(
                            qui::text(QString::fromStdString(text)).text_size(13).text_color(theme.text)));
    // As seconds are rounded up, the buttons stay until nothing is left: at 0.3 s the count still
    // reads 1.
    if (seconds >= 1) {
        std::move(card)
            .child(bar_button(shell, marker.item_id, "undo-send-button", "Annulla", &Shell::undo_outbox_send, window))
            .child(bar_button(shell, marker.item_id, "undo-send-now", "Invia ora", &Shell::send_outbox_now, window));
    }
    card.interactivity().role = qui::AccessibleRole::StaticText;
    card.interactivity().accessible_name = QString::fromStdString(text);
    // The key follows the item, so the countdown's redraws keep the same animation while another
    // item starts its own.
    const std::string key = "undo-send-" + std::to_string(std::hash<std::string>{}(marker.item_id));
    qui::Div rising = qui::with_animation(std::move(card), key, qui::Animation{std::chrono::milliseconds(230), qui::ease_out_cubic},
                                          [](qui::Div& e, double p) {
                                              e.style().opacity = p;
                                              // The card starts 10 px low and reaches its place as
                                              // p goes from 0 to 1.
                                              e.style().inset.top = qui::px(10 * (1 - p));
                                          });
    // The layer starts where the sidebar ends, which centres the card over the rest of the window.
    // A stored width of 400 counts as 360.
    const double left = std::clamp<double>(shell.user_preferences().sidebar_width, 220, 360);
    return qui::into_element(qui::div()
                                 .id("undo-send-layer")
                                 .absolute()
                                 .left(left)
                                 .right(0)
                                 .bottom(toast_shown ? 72 : 20)
                                 .flex()
                                 .flex_row()
                                 .justify_center()
                                 .child(std::move(rising)));
}

}  // namespace quillery
