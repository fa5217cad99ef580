// The access banner: a small pop-up window that never takes focus and shows
// one one-time code or sign-in link, ready to be copied or opened with one
// click. A newer item replaces it; it closes itself 180 s after opening,
// 700 ms after its code was copied, or at once when its link is opened.
#pragma once

#include "access_banner/access_item.h"
#include "platform/shell_executor.h"
#include "qui/element.h"

#include <QSize>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qui {
class Window;
}

namespace quillery {

inline constexpr QSize kAccessBannerSize{368, 118};
inline constexpr std::chrono::seconds kBannerLifetime{180};
inline constexpr std::chrono::milliseconds kCloseAfterCopy{700};
inline constexpr std::chrono::milliseconds kBannerEntrance{760};

// What the banner asks of the program that opened it.
struct AccessBannerHooks {
    // Opens a sign-in link the banner has checked.
    std::function<void(const std::string&)> open_link;
    // The banner closed itself (copied, opened, dismissed or timed out).
    std::function<void()> on_closed;
};

class AccessBanner final : public qui::View {
public:
    AccessBanner(AccessItem item, AccessBannerHooks hooks, ShellExecutor executor);

    qui::AnyElement render(qui::Window& window) override;

    void copy_access_code();
    void open_access_link();
    void banner_primary_action();
    void close_banner();
    // Replaced by a newer banner: the window goes without the closing steps.
    void remove_window();

    const AccessItem& item() const { return item_; }
    bool copied() const { return copied_; }
    bool closing() const { return closing_; }
    // The banner's window while it is on screen.
    qui::Window* window = nullptr;

private:
    AccessItem item_;
    AccessBannerHooks hooks_;
    ShellExecutor executor_;
    bool copied_ = false;
    bool closing_ = false;
};

// Where the banner goes in the visible area of the primary display: centred
// across, at 60 % of the free height; (80, 80) without a display.
QPoint access_banner_origin(std::optional<QRect> visible_area);

// The sample item of the `--demo-view` values "access-code", "access-link" and "access-both".
std::optional<AccessItem> demo_access_items(std::string_view view);

// Puts the code on the clipboard as plain text, marked for password
// managers so clipboard history keepers leave it out.
void copy_access_code_text(const std::string& code);

// Opens an https sign-in link with `open_web_link`; any other link is dropped.
void open_checked_access_link(const std::function<void(const std::string&)>& open_web_link, const std::string& link);

// The entrance of section `index`: opacity and offset below its place at linear progress t.
struct EntranceFrame {
    double opacity;
    double offset;
};
EntranceFrame banner_entrance_frame(double t, int index);

}  // namespace quillery
