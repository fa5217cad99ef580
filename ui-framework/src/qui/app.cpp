#include "qui/app.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

namespace qui {

void FrameClock::advance(std::chrono::milliseconds by) {
    if (!manual_) {
        manual_now_ = std::chrono::steady_clock::now();
        manual_ = true;
    }
    manual_now_ += by;
}

App& App::get() {
    static App* app = new App();  // lives for the whole process, like the Qt application
    return *app;
}

void App::on_action(const std::string& name, std::function<void(const Action&, Window&)> handler) {
    global_actions_[name] = std::move(handler);
}

bool App::handle_global_action(const Action& action, Window& window) {
    auto it = global_actions_.find(action.name);
    if (it == global_actions_.end()) return false;
    auto handler = it->second;  // the handler may replace itself
    handler(action, window);
    return true;
}

Window& App::open_window(AnyView root, WindowOptions options) {
    owned_windows_.push_back(std::make_unique<Window>(std::move(root), std::move(options)));
    return *owned_windows_.back();
}

void App::register_window(Window* window) { windows_.push_back(window); }

void App::unregister_window(Window* window) { std::erase(windows_, window); }

void App::release_window(Window* window) {
    auto it = std::find_if(owned_windows_.begin(), owned_windows_.end(), [window](auto& w) { return w.get() == window; });
    if (it == owned_windows_.end()) return;
    // Destroyed after the current event, which may still be running inside it.
    auto* raw = it->release();
    owned_windows_.erase(it);
    QTimer::singleShot(0, [raw] { delete raw; });
}

void App::entity_notified(std::uint64_t entity_id) {
    bool any = false;
    for (Window* window : windows_) {
        if (window->shows_entity(entity_id)) {
            window->notify();
            any = true;
        }
    }
    // An entity no frame has shown yet may still feed one: redraw them all.
    if (!any)
        for (Window* window : windows_) window->notify();
}

bool App::no_activate() {
    static const bool set = std::getenv("QUILLERY_NO_ACTIVATE") != nullptr;
    return set;
}

}  // namespace qui
