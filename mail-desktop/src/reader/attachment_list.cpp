#include "reader/attachment_list.h"

#include "app/mail_app.h"
#include "reader/reader_state.h"
#include "i18n/translator.h"
#include "reader/attachment_seam.h"
#include "reader/reader_widgets.h"
#include "theme/theme.h"
#include "ui/dropdown.h"

#include <array>
#include <fmt/format.h>

namespace quillery {

namespace {

constexpr std::array<const char*, 4> kUnits{"KB", "MB", "GB", "TB"};
constexpr std::array<int, 4> kDecimals{0, 1, 2, 2};

std::string without_trailing_zeros(std::string number) {
    if (number.find('.') == std::string::npos) return number;
    while (number.ends_with('0')) number.pop_back();
    if (number.ends_with('.')) number.pop_back();
    return number;
}

}  // namespace

std::optional<std::string> attachment_size_label(std::optional<std::int64_t> size, const std::string& language) {
    if (!size || *size < 0) return std::nullopt;
    if (*size < 1000) return tr_args("%lld byte", {*size});
    double value = static_cast<double>(*size) / 1000.0;
    std::size_t unit = 0;
    while (value >= 1000.0 && unit + 1 < kUnits.size()) {
        value /= 1000.0;
        ++unit;
    }
    std::string number = without_trailing_zeros(fmt::format("{:.{}f}", value, kDecimals[unit]));
    if (language != "en" && language != "ja" && language != "zh-Hans")
        for (char& c : number)
            if (c == '.') c = ',';
    return number + " " + kUnits[unit];
}

qui::AnyElement render_attachment_list(const std::shared_ptr<MailApp>& app, const MailMessage& message,
                                       qui::Window& window) {
    const std::vector<const AttachmentInfo*> attachments = visible_attachments(app->reader, message);
    if (attachments.empty()) return nullptr;
    const std::string language = current_language();
    qui::Div row = qui::div().flex().flex_row().gap(8).py(3).px(24);
    for (std::size_t index = 0; index < attachments.size(); ++index) {
        const AttachmentInfo& attachment = *attachments[index];
        const std::optional<std::string> size = attachment_size_label(attachment.size, language);
        AttachmentChipState chip{QString::fromStdString(attachment.filename),
                                 size ? std::optional(QString::fromStdString(*size)) : std::nullopt, index,
                                 current_theme(), attachment_busy(*app, message, attachment)};
        Dropdown dropdown;
        dropdown.id = "attachment" + std::to_string(index);
        dropdown.menu_width = 240;
        dropdown.trigger = [chip](bool open) { return attachment_chip(chip, open); };
        dropdown.menu = [weak = std::weak_ptr<MailApp>(app), message, attachment,
                         common = previewable_attachment(attachment.filename)](const DropdownStateHandle& state,
                                                                                 qui::Window& w) {
            auto self = weak.lock();
            return self ? attachment_menu_rows(self, message, attachment, common, state, w)
                        : std::vector<qui::AnyElement>{};
        };
        std::move(row).child(dropdown.render(window));
    }
    return qui::into_element(
        qui::div().id("reader-attachments").flex_shrink_0().overflow_x_scroll().pb(16).child(std::move(row)));
}

}  // namespace quillery
