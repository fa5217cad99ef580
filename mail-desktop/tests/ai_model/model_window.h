// The main window on the AI settings page, outside demo mode, with a small
// model-like file served by the engine's loopback HTTP server. The model's
// worker threads are real; what they post to the UI thread waits in a queue
// that the test runs on its own thread.
#pragma once

#include "settings_fixture.h"

#include "model/model_catalog.h"
#include "support/http_test_server.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace quillery::test {

class UiQueue : public std::enable_shared_from_this<UiQueue> {
public:
    std::function<void(std::function<void()>)> poster();
    // Runs what was posted, waiting for more, until `done` holds; false when
    // nothing more arrived for a long while.
    bool run_until(const std::function<bool()>& done);

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

// Bytes that pass the model checks of a catalogue entry made for them.
std::string model_like_bytes(std::size_t size);

// Made before the window, whose construction already posts work.
struct UiQueueHolder {
    std::shared_ptr<UiQueue> ui = std::make_shared<UiQueue>();
};

struct ModelWindow : UiQueueHolder, SettingsWindow {
    explicit ModelWindow(bool dark = false, bool demo = false);

    // Answers every range request from these bytes.
    void serve(std::string bytes);
    // Runs the posted work until `done` holds, then redraws.
    void run_until(const std::function<bool()>& done);
    // The folder, spec and status as a fresh start would find them.
    void reset_model();
    std::filesystem::path partial() const;
    std::filesystem::path model_file() const;
    template <class S>
    bool status_is() {
        return std::holds_alternative<S>(app().local_model.install_status);
    }
    bool contains(const std::string& id, const std::string& text) { return text_of(id).find(text) != std::string::npos; }

    std::string data = model_like_bytes(300'000);
    std::function<HttpAnswer(const HttpRequest&)> script;
    HttpTestServer server{[this](const HttpRequest& request) { return script(request); }};
    std::filesystem::path models;
    ModelSpec spec;
};

}  // namespace quillery::test
