/*
 * Keeps the application's menus as one global model and draws them in each window as a bar with at
 * most one open panel. Keys reach observe_key through the window's key observer, which shows or
 * hides the bar; once the bar has the focus, handle_key walks and runs the items. The pointer
 * takes its own path through the listeners set in render_title and render_panel. Both paths meet
 * in open_menu and activate and share menu_, item_, open_ and handled_. Item indexes count the
 * entries of shown_items, not of Menu::items, so an index must be resolved against the filtered
 * list.
 */
#include "qui/menu_bar.h"

#include "qui/app.h"
#include "qui/div.h"
#include "qui/overlay.h"
#include "qui/text.h"
#include "qui/window.h"

#include <memory>

namespace qui {

namespace {

// A type of its own, because the application's globals are looked up by type.
struct AppMenus {
    std::vector<Menu> menus;
};

constexpr int kPanelPriority = 40;

#ifdef __APPLE__
constexpr bool kShowsMacOnlyItems = true;
#else
constexpr bool kShowsMacOnlyItems = false;
#endif

std::string menu_id(const char* prefix, std::size_t menu) { return prefix + std::to_string(menu); }

// The item index is a position in shown_items: the third shown item of the second menu is
// "menu-item-1-2".
std::string item_id(std::size_t menu, std::size_t item) {
    return "menu-item-" + std::to_string(menu) + "-" + std::to_string(item);
}

bool is_plain(const Keystroke& key) {
    return !key.modifiers.control && !key.modifiers.alt && !key.modifiers.shift && !key.modifiers.platform;
}

// `handled`: the actions that find a handler from the element that had the
// keyboard before the bar, as found when the bar opened.
bool is_enabled(const MenuItem& item, const Window& window, const std::set<std::string>& handled) {
    // The callback is asked anew on each call, while `handled` is a snapshot, so an item can turn
    // disabled between being drawn and being run.
    if (item.enabled && !item.enabled(window)) return false;
    return !item.only_when_handled || handled.contains(item.action);
}

// Separators need their own test: menu_separator() sets neither condition, so is_enabled alone
// would let them through.
bool is_selectable(const MenuItem& item, const Window& window, const std::set<std::string>& handled) {
    return !item.separator && is_enabled(item, window, handled);
}

// The next item in direction step from `from` that can be run, wrapping.
std::size_t next_selectable(const std::vector<MenuItem>& items, const Window& window,
                            const std::set<std::string>& handled, std::size_t from, int step) {
    // Signed, so that a step of -1 from index 0 goes below zero instead of wrapping to a huge
    // unsigned value.
    const auto count = static_cast<long>(items.size());
    long at = static_cast<long>(from);
    for (long tries = 0; tries < count; ++tries) {
        // The second modulo lifts a negative remainder: with 5 items, 0 and step -1 give (-1 + 5)
        // % 5 = 4, and 4 with step 1 gives 0.
        at = ((at + step) % count + count) % count;
        if (is_selectable(items[static_cast<std::size_t>(at)], window, handled)) return static_cast<std::size_t>(at);
    }
    // With nothing selectable the start comes back, which a caller cannot tell from a hit;
    // activate therefore tests the item again.
    return from;
}

}  // namespace

MenuItem menu_item(QString label, std::string action, MenuRole role) {
    // The values are positional and must follow the field order of MenuItem: label, action, role,
    // separator, mac_only, enabled, only_when_handled.
    return MenuItem{std::move(label), std::move(action), role, false, false, {}, false};
}

MenuItem menu_separator() { return MenuItem{{}, {}, MenuRole::None, true, false, {}, false}; }

// Like the two functions below, takes the item by value and hands it back changed, so the calls
// can be nested around menu_item().
MenuItem mac_only(MenuItem item) {
    item.mac_only = true;
    return item;
}

MenuItem enabled_when(MenuItem item, std::function<bool(const Window&)> enabled) {
    item.enabled = std::move(enabled);
    return item;
}

MenuItem needs_handler(MenuItem item) {
    item.only_when_handled = true;
    return item;
}

void set_app_menus(std::vector<Menu> menus) {
    App::get().set_global(std::make_shared<AppMenus>(AppMenus{std::move(menus)}));
    for (Window* window : App::get().windows()) window->notify();
}

const std::vector<Menu>& app_menus() {
    // Gives the returned reference something to refer to while no menus have been set. Callers
    // here fetch the list afresh instead of keeping it, since set_app_menus puts a new AppMenus in
    // place.
    static const std::vector<Menu> none;
    const AppMenus* menus = App::get().global<AppMenus>();
    return menus ? menus->menus : none;
}

// Outside macOS, the list mac-only, separator, Copy, separator, mac-only, separator, Paste,
// separator comes out as Copy, separator, Paste. Separators are compared with what was already
// kept, so dropping an item cannot leave two in a row.
std::vector<MenuItem> shown_items(const Menu& menu) {
    std::vector<MenuItem> out;
    for (const MenuItem& item : menu.items) {
        if (item.mac_only && !kShowsMacOnlyItems) continue;
        if (item.separator && (out.empty() || out.back().separator)) continue;
        out.push_back(item);
    }
    // One pop is enough, as the loop never keeps two separators in a row.
    if (!out.empty() && out.back().separator) out.pop_back();
    return out;
}

Entity<MenuBar> MenuBar::attach(Window& window) {
    auto bar = make_entity<MenuBar>();
    Window* owner = &window;  // the observer lives in the window, so the window outlives each call
    // The observer holds the bar weakly: it does not keep the bar alive, and once the bar is gone
    // it reports each key as not handled.
    window.key_observer = [weak = bar.downgrade(), owner](const Keystroke& key, bool pressed) {
        auto strong = weak.upgrade();
        return strong && strong->observe_key(*owner, key, pressed);
    };
    return bar;
}

// Alt counts only when nothing else was pressed between its press and its
// release, so Alt used as a modifier (alt-tab, ctrl-alt-r) never shows the bar.
bool MenuBar::observe_key(Window& window, const Keystroke& key, bool pressed) {
    if (key.key == "alt") {
        if (pressed) {
            // Alt itself is left out of the test, as it is the key being pressed. Alt down, Tab
            // down, Alt up: the flag is set here, cleared by Tab, and the release does nothing.
            alt_alone_ = !key.modifiers.control && !key.modifiers.shift && !key.modifiers.platform;
            return false;
        }
        if (!alt_alone_) return false;
        alt_alone_ = false;
        shown_ ? close(window) : show(window);
        return true;
    }
    // Releases of other keys neither clear the flag nor toggle the bar; only their presses count.
    if (!pressed) return false;
    alt_alone_ = false;
    if (key.key == "f10" && is_plain(key)) {
        shown_ ? close(window) : show(window);
        return true;
    }
    return false;
}

// Read from the last frame, while the events that open the bar run: the
// frame being drawn has not collected its focusable elements yet.
void MenuBar::find_handlers(const Window& window) {
    // Needs focus_before_ to be set already, because each action is looked up from that element
    // and not from the bar, which may hold the focus by now.
    handled_.clear();
    for (const Menu& menu : app_menus())
        for (const MenuItem& item : menu.items)
            if (item.only_when_handled && window.is_action_available_at(item.action, focus_before_))
                handled_.insert(item.action);
}

void MenuBar::show(Window& window) {
    // An open sheet or menu holds the keys: the bar waits until it closes.
    if (app_menus().empty() || window.top_layer()) return;
    shown_ = true;
    open_ = false;
    menu_ = 0;
    item_ = 0;
    // Must be read before the bar takes the focus below; otherwise the bar would remember itself,
    // and both the handler lookup and close() would start from the wrong element.
    focus_before_ = window.focused();
    find_handlers(window);
    focus_.focus(window);
    notify();
    window.notify();
}

void MenuBar::close(Window& window) {
    if (!shown_) return;
    shown_ = false;
    open_ = false;
    // The focus is given back only if the bar still has it. If something else took it meanwhile,
    // it stays there; if nothing had it before, the window ends up without focus.
    if (focus_.is_focused(window)) {
        if (focus_before_) window.focus(*focus_before_);
        else window.blur();
    }
    focus_before_.reset();
    notify();
    window.notify();
}

void MenuBar::open_menu(Window& window, std::size_t menu, bool highlight_last) {
    // Looked up again on each opening, so that the panel's enabled state matches the handlers of
    // the latest frame.
    find_handlers(window);
    const auto& menus = app_menus();
    if (menu >= menus.size()) return;
    menu_ = menu;
    open_ = true;
    const auto items = shown_items(menus[menu]);
    // The search begins one step outside the wanted end and wraps onto it. With 5 items, opening
    // downwards starts at 4 and tries 0 first; opening upwards starts at 0 and tries 4 first.
    item_ = items.empty() ? 0
                          : next_selectable(items, window, handled_, highlight_last ? 0 : items.size() - 1, highlight_last ? -1 : 1);
    if (!focus_.is_focused(window)) focus_.focus(window);
    notify();
}

void MenuBar::move_menu(Window& window, int step) {
    const auto count = static_cast<long>(app_menus().size());
    if (count == 0) return;
    // Wraps at both ends: with 3 menus, a step of -1 from 0 leads to 2.
    const auto next = static_cast<std::size_t>(((static_cast<long>(menu_) + step) % count + count) % count);
    // With a panel open, the neighbouring menu opens in its place and gets a fresh highlight;
    // otherwise only the highlighted title moves.
    if (open_) open_menu(window, next);
    else menu_ = next;
    notify();
}

void MenuBar::move_item(Window& window, int step) {
    const auto items = shown_items(app_menus()[menu_]);
    if (items.empty()) return;
    item_ = next_selectable(items, window, handled_, item_, step);
    notify();
}

void MenuBar::activate(Window& window, std::size_t menu, std::size_t item) {
    const auto& menus = app_menus();
    if (menu >= menus.size()) return;
    const auto items = shown_items(menus[menu]);
    // Checked again here since item_ can rest on a disabled item when a menu has nothing
    // selectable.
    if (item >= items.size() || !is_selectable(items[item], window, handled_)) return;
    const Action action{items[item].action, {}};
    // Back to the element that had the keyboard first, so edit actions reach it.
    close(window);
    window.dispatch_action(action);
}

void MenuBar::handle_key(const KeyDownEvent& event, Window& window) {
    const Keystroke& key = event.keystroke;
    if (!is_plain(key)) return;  // chords (ctrl-q...) keep working while the bar is shown
    // Stops every plain key, including those without a branch below, so that letters typed while
    // the bar has the focus go no further.
    window.stop_propagation();
    if (key.key == "escape") close(window);
    else if (key.key == "left") move_menu(window, -1);
    else if (key.key == "right") move_menu(window, 1);
    else if (key.key == "down") open_ ? move_item(window, 1) : open_menu(window, menu_);
    else if (key.key == "up") open_ ? move_item(window, -1) : open_menu(window, menu_, true);
    else if (key.key == "enter" || key.key == "space") open_ ? activate(window, menu_, item_) : open_menu(window, menu_);
}

void MenuBar::close_on_outside_press(QPointF position, Window& window) {
    // The panel hangs below the bar, outside its bounds, so both boxes are tested. A box without
    // bounds, such as the panel of a closed menu, does not count as a hit.
    for (const char* id : {"menu-bar", "menu-panel"})
        if (auto bounds = window.bounds_of(id); bounds && bounds->contains(position)) return;
    close(window);
}

AnyElement MenuBar::render(Window& window) {
    const auto& menus = app_menus();
    if (!shown_ || menus.empty()) return into_element(div().id("menu-bar").hidden());
    // The menus may have been replaced by a shorter list while the bar was shown.
    if (menu_ >= menus.size()) menu_ = 0;
    auto bar = div().id("menu-bar").flex_row().items_center().gap(2).h_full().text_color(colors.text)
                   .text_size(colors.text_size).key_context("MenuBar").track_focus(focus_).role(AccessibleRole::MenuBar)
                   .on_key_down([this](const KeyDownEvent& e, Window& w) { handle_key(e, w); })
                   .capture_any_mouse_down([this](const MouseDownEvent& e, Window& w) { close_on_outside_press(e.position, w); });
    for (std::size_t i = 0; i < menus.size(); ++i) bar.add_child(render_title(window, i, menus[i]));
    return into_element(std::move(bar));
}

AnyElement MenuBar::render_title(Window& window, std::size_t index, const Menu& menu) {
    const bool current = index == menu_;
    auto title = div().id(menu_id("menu-bar-title-", index)).relative().flex_row().items_center().px(8).h(24)
                     .rounded(6).whitespace_nowrap().bg(current ? colors.highlight_background : transparent())
                     .role(AccessibleRole::MenuItem).accessible_name(menu.title).accessible_expanded(open_ && current)
                     .on_mouse_down(MouseButton::Left, [this, index](const MouseDownEvent&, Window& w) {
                         // A press on the title of the open menu closes just the panel; the bar
                         // stays shown and keeps the focus.
                         if (open_ && menu_ == index) open_ = false, notify();
                         else open_menu(w, index);
                     })
                     .on_hover([this, index](bool inside, Window& w) {
                         // Hovering switches between menus only once one is open; before that, a
                         // title needs a press.
                         if (inside && open_ && menu_ != index) open_menu(w, index);
                     })
                     .child(text(menu.title));
    // The panel hangs from a box of no size at the title's lower left, so it takes no room in the
    // row of titles. It is deferred, to be painted above the content that follows, and kept 8 px
    // inside the window.
    if (current && open_)
        title.add_child(into_element(div().absolute().top(pct(100)).mt(2).left(0).w(0).h(0).child(
            deferred(anchored().anchor(Corner::TopLeft).snap_to_window_with_margin(8).child(render_panel(window, index)))
                .with_priority(kPanelPriority))));
    return into_element(std::move(title));
}

AnyElement MenuBar::render_panel(Window& window, std::size_t menu) {
    const Menu& source = app_menus()[menu];
    // The same filtering as in activate, so the index i captured by a row's listeners names the
    // same item there.
    const auto items = shown_items(source);
    auto panel = div().id("menu-panel").flex_col().min_w(220).p(4).rounded(8).bg(colors.panel_background)
                     .border(1).border_color(colors.border).text_color(colors.text).text_size(colors.text_size)
                     .shadow({{colors.border, 0, 6, 18, 0, false}}).role(AccessibleRole::Menu)
                     .accessible_name(source.title);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].separator) {
            panel.add_child(into_element(div().h(1).my(4).mx(6).bg(colors.separator)));
            continue;
        }
        // Decides the look and the listeners together: a disabled row gets neither hover nor
        // click, and no highlight even when item_ points at it.
        const bool enabled = is_enabled(items[i], window, handled_);
        auto row = div().id(item_id(menu, i)).flex_row().items_center().h(26).px(10).rounded(5).whitespace_nowrap()
                       .bg(enabled && i == item_ ? colors.highlight_background : transparent())
                       .text_color(enabled ? colors.text : colors.disabled_text)
                       .role(AccessibleRole::MenuItem).accessible_name(items[i].label).accessible_disabled(!enabled)
                       .child(text(items[i].label));
        if (enabled)
            std::move(row)
                .on_hover([this, i](bool inside, Window&) {
                    // Leaving a row changes nothing, so the highlight stays for the arrow keys to
                    // go on from.
                    if (inside && item_ != i) item_ = i, notify();
                })
                .on_click([this, menu, i](const ClickEvent&, Window& w) { activate(w, menu, i); });
        panel.add_child(into_element(std::move(row)));
    }
    return into_element(std::move(panel));
}

}  // namespace qui
