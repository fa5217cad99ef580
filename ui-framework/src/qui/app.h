#pragma once

#include "qui/keymap.h"
#include "qui/window.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace qui {

// The clock animations and tooltips read. Tests switch it to manual time and
// advance it by hand.
class FrameClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    time_point now() const { return manual_ ? manual_now_ : std::chrono::steady_clock::now(); }
    void advance(std::chrono::milliseconds by);
    bool is_manual() const { return manual_; }

private:
    bool manual_ = false;
    time_point manual_now_{};
};

// Process-wide framework state: the windows, the keymap, application-level
// action handlers, globals such as the installed theme, and the clock.
// Lives on the UI thread; a QGuiApplication must exist first.
class App {
public:
    static App& get();

    Keymap& keymap() { return keymap_; }
    void on_action(const std::string& name, std::function<void(const Action&, Window&)> handler);
    bool handle_global_action(const Action& action, Window& window);
    bool has_global_action(const std::string& name) const { return global_actions_.contains(name); }

    FrameClock& clock() { return clock_; }

    // Windows opened here are owned by the application until they close.
    Window& open_window(AnyView root, WindowOptions options);
    const std::vector<Window*>& windows() const { return windows_; }
    void register_window(Window* window);
    void unregister_window(Window* window);
    void release_window(Window* window);

    template <class T>
    void set_global(std::shared_ptr<T> value) {
        globals_[std::type_index(typeid(T))] = std::move(value);
    }
    template <class T>
    T* global() const {
        auto it = globals_.find(std::type_index(typeid(T)));
        return it == globals_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    void entity_notified(std::uint64_t entity_id);

    // QUILLERY_NO_ACTIVATE (any value) stops animations, which jump to their
    // end, and keeps new windows from taking focus. Read once.
    static bool no_activate();

private:
    App() = default;
    Keymap keymap_;
    std::unordered_map<std::string, std::function<void(const Action&, Window&)>> global_actions_;
    FrameClock clock_;
    std::vector<Window*> windows_;
    std::vector<std::unique_ptr<Window>> owned_windows_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> globals_;
};

inline FrameClock::time_point now() { return App::get().clock().now(); }

}  // namespace qui
