/*
 * Renders label-and-value rows and runs the short "copied" feedback of their buttons. A click
 * writes the value to the clipboard, records its key in the settings state and redraws; a timer
 * later clears the key and redraws again. The key is what links a row, its button and the timer,
 * so it must be unique among the values shown together.
 */
#include "settings/value_row.h"

#include "ui/accessible.h"
#include "qui/clipboard.h"
#include "theme/theme.h"
#include "ui/button.h"

namespace quillery {

void copy_plain_text(const QString& text) { qui::write_clipboard({text, std::nullopt}); }

void mark_copied(SettingsState& settings, Shell& shell, std::string key) {
    settings.copied_key = key;
    shell.redraw();
    shell.shell_executor().after(kCopiedMarkDuration, [ref = view_ref(shell, settings), key = std::move(key)] {
        ref([&](Shell& s, SettingsState& state) {
            // Copy A at 0 s and B at 1 s: A's timer fires at 1.5 s, finds B's key and leaves it;
            // B's own timer clears it at 2.5 s.
            if (state.copied_key != key) return;
            state.copied_key.reset();
            s.redraw();
        });
    });
}

qui::AnyElement value_row(const SettingsContext& context, std::string key, QString title, QString value, bool copyable) {
    const bool copied = context.settings.copied_key == key;
    qui::Div group = qui::div()
                         .flex()
                         .flex_row()
                         .items_center()
                         .gap(8)
                         .min_w(0)
                         .max_w(460)
                         .child(qui::div()
                                    .id(key)
                                    .min_w(0)
                                    .text_color(current_theme().text_secondary)
                                    .truncate()
                                    .child(value));
    if (copyable) {
        // The handler runs after this rendering, so it holds its own key and value. It copies the
        // full value even when the row shows it truncated.
        IconButton copy{
            .on_click = [ref = view_ref(context.shell, context.settings), key, value](const qui::ClickEvent&, qui::Window&) {
                ref([&](Shell& shell, SettingsState& settings) {
                    copy_plain_text(value);
                    mark_copied(settings, shell, key);
                });
            },
            .tooltip = tr_q("Copia"),
            .icon = copied ? "checkmark" : "doc.on.doc",
            .id = key + "-copy",
            .size = 30,
            .icon_size = 14,
        };
        std::move(group).child(accessible(copy.render(context.window), qui::AccessibleRole::Button, tr_q("Copia")));
    }
    return settings_row(std::move(title), std::nullopt, std::nullopt, qui::into_element(std::move(group)));
}

}  // namespace quillery
