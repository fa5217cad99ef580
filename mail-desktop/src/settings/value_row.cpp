#include "settings/value_row.h"

#include "ui/accessible.h"
#include "app/mail_app.h"
#include "qui/clipboard.h"
#include "theme/theme.h"
#include "ui/button.h"

namespace quillery {

void copy_plain_text(const QString& text) { qui::write_clipboard({text, std::nullopt}); }

void mark_copied(MailApp& app, std::string key) {
    app.settings.copied_key = key;
    app.notify();
    std::weak_ptr<MailApp> weak = std::static_pointer_cast<MailApp>(app.shared_from_this());
    app.executor.after(kCopiedMarkDuration, [weak, key = std::move(key)] {
        auto self = weak.lock();
        if (!self || self->settings.copied_key != key) return;
        self->settings.copied_key.reset();
        self->notify();
    });
}

qui::AnyElement value_row(const SettingsContext& context, std::string key, QString title, QString value, bool copyable) {
    const MailApp& app = *context.app;
    const bool copied = app.settings.copied_key == key;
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
        std::weak_ptr<MailApp> weak = context.app;
        IconButton copy{
            .on_click = [weak, key, value](const qui::ClickEvent&, qui::Window&) {
                auto self = weak.lock();
                if (!self) return;
                copy_plain_text(value);
                mark_copied(*self, key);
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
