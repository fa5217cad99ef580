// The application menus: a model the program hands over (rebuilt whenever
// its texts change, e.g. on a language switch), and on Linux and Windows
// the hidden menu bar of desktop programs that shows it: it appears in the
// window's title strip when Alt is pressed and released alone or F10 is
// pressed, is walked with the arrow keys, Enter runs the highlighted item's
// action, and Escape, Alt, F10 or a press outside closes it.
#pragma once

#include "qui/color.h"
#include "qui/element.h"
#include "qui/entity.h"
#include "qui/focus.h"
#include "qui/keystroke.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qui {

class Window;

// The operating system's edit role of an item (the platform menu of macOS
// ties its edit commands to these).
enum class MenuRole { None, Undo, Redo, Cut, Copy, Paste, SelectAll };

struct MenuItem {
    QString label;       // empty for a separator
    std::string action;  // the named action the item dispatches
    MenuRole role = MenuRole::None;
    bool separator = false;
    // A notion of macOS only (hiding the program or the others): left out elsewhere.
    bool mac_only = false;
    // Whether the item can act in the window whose bar shows it; unset: always.
    // A disabled item is drawn muted and cannot be highlighted or run.
    std::function<bool(const Window&)> enabled;
    // Enabled only where its action finds a handler from the element that
    // had the keyboard before the bar took it (or in the application).
    bool only_when_handled = false;
};

MenuItem menu_item(QString label, std::string action, MenuRole role = MenuRole::None);
MenuItem menu_separator();
MenuItem mac_only(MenuItem item);
MenuItem enabled_when(MenuItem item, std::function<bool(const Window&)> enabled);
// Enabled only where the window has a handler for the item's action along
// its focus path (or the application has one): "Save draft" in a window
// without a composer does nothing, so it is not offered.
MenuItem needs_handler(MenuItem item);

struct Menu {
    QString title;
    std::vector<MenuItem> items;
};

// Replaces the application menus as a whole and redraws the windows.
void set_app_menus(std::vector<Menu> menus);
const std::vector<Menu>& app_menus();

// The items a menu shows on this platform: outside macOS the mac-only items
// are dropped, and so are the separators that would then lead, trail or
// double up.
std::vector<MenuItem> shown_items(const Menu& menu);

struct MenuBarColors {
    Hsla text = rgb(0x1f2328);
    Hsla highlight_background = rgba(0x2f6bff24);
    Hsla panel_background = white();
    Hsla border = rgba(0x1f232826);
    Hsla separator = rgba(0x1f23281f);
    Hsla disabled_text = rgba(0x1f232866);
    double text_size = 13;
};

// The menu bar of one window. Render it inside the title strip: it draws
// nothing until shown. Element ids: "menu-bar", "menu-bar-title-<menu>",
// "menu-panel", "menu-item-<menu>-<item>" (indexes into the shown items).
class MenuBar : public View {
public:
    // A menu bar for window, watching its keys for Alt and F10 (one per window).
    static Entity<MenuBar> attach(Window& window);

    AnyElement render(Window& window) override;

    bool is_shown() const { return shown_; }
    // The highlighted menu title, while shown.
    std::size_t current_menu() const { return menu_; }
    // The highlighted item of the open menu, when a menu is open.
    std::optional<std::size_t> open_item() const { return open_ ? std::optional(item_) : std::nullopt; }
    bool is_menu_open() const { return open_; }

    // Shows the bar with the first title highlighted and takes the keyboard;
    // close() gives the keyboard back to where it was.
    void show(Window& window);
    void close(Window& window);

    MenuBarColors colors;

private:
    bool observe_key(Window& window, const Keystroke& key, bool pressed);
    void handle_key(const KeyDownEvent& event, Window& window);
    void find_handlers(const Window& window);
    void open_menu(Window& window, std::size_t menu, bool highlight_last = false);
    void move_menu(Window& window, int step);
    void move_item(Window& window, int step);
    void activate(Window& window, std::size_t menu, std::size_t item);
    void close_on_outside_press(QPointF position, Window& window);
    AnyElement render_title(Window& window, std::size_t index, const Menu& menu);
    AnyElement render_panel(Window& window, std::size_t menu);

    FocusHandle focus_;
    std::optional<FocusHandle> focus_before_;
    std::set<std::string> handled_;
    bool shown_ = false;
    bool open_ = false;
    bool alt_alone_ = false;
    std::size_t menu_ = 0;
    std::size_t item_ = 0;
};

}  // namespace qui
