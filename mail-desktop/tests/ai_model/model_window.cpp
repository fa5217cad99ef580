/*
 * Builds a window whose catalogue entry matches bytes the test serves itself, so that download and
 * checking can run against a small local file. The constructor fills the spec from those bytes,
 * and reset_model then works out the install status from the models folder. Closures posted from
 * other threads pile up in UiQueue until run_until runs them on the calling thread, together with
 * the harness's manual work.
 */
#include "model_window.h"

#include "ai_model/model_install_options.h"
#include "app/mail_app_options.h"
#include "model/model_catalog.h"

#include <openssl/evp.h>

#include <fmt/format.h>

namespace quillery::test {

namespace {

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    // Two digits per byte keep leading zeros: 10 becomes "0a", and the 32 bytes give 64
    // characters.
    for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

}  // namespace

// Work posted once the queue is gone is dropped, as a closed program's would
// be; holding the queue here would keep it, and what it holds, alive.
std::function<void(std::function<void()>)> UiQueue::poster() {
    // The queue must be owned by a shared_ptr; otherwise the weak pointer is empty and every post
    // is dropped.
    return [weak = weak_from_this()](std::function<void()> fn) {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->mutex_);
            self->queue_.push_back(std::move(fn));
        }
        self->posted_.notify_all();
    };
}

bool UiQueue::run_until(const std::function<bool()>& done) {
    while (true) {
        std::deque<std::function<void()>> ready;
        {
            std::lock_guard lock(mutex_);
            // The batch is taken out under the lock but run without it, so a closure may post more
            // work without a deadlock.
            ready.swap(queue_);
        }
        for (auto& fn : ready) fn();
        // `done` is asked only after a pass that found the queue empty, so work posted by the last
        // batch runs first.
        if (ready.empty() && done()) return true;
        if (!ready.empty()) continue;
        // The predicate is tested before sleeping, so a post made since the swap is not missed.
        // The time limit starts afresh at each wait.
        std::unique_lock lock(mutex_);
        // A guard against a hang, not a wait for anything in particular.
        if (!posted_.wait_for(lock, std::chrono::seconds(60), [&] { return !queue_.empty(); })) return false;
    }
}

std::string model_like_bytes(std::size_t size) {
    std::string data(size, '\0');
    // The pattern repeats only every 251 bytes, so a piece written at a wrong offset usually
    // changes the content and its hash.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + 7) % 251);
    data.replace(0, 4, "GGUF");
    return data;
}

ModelWindow::ModelWindow(bool dark, bool demo)
    : UiQueueHolder(), SettingsWindow(SettingsPage::Ai, demo, dark, [this](MailAppOptions& o) {
          o.transport = std::make_shared<AcceptingTransport>();
          o.executor.to_ui = ui->poster();
      }) {
    // The server calls `script` for each request, and calling an empty std::function throws, so
    // this comes before any download.
    serve(data);
    models = harness.folder.path() / "Models";
    std::filesystem::create_directory(models);
    // Leaves the folder at exactly 0700, whatever the umask gave it.
    std::filesystem::permissions(models, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    spec.id = "test";
    spec.display_name = "Modello di prova";
    spec.file_name = "test-model.gguf";
    spec.download_url = server.url("/model.gguf");
    // Hash and size come from `data`; serving other bytes later makes them disagree with the spec.
    spec.sha256 = sha256_hex(data);
    spec.license_name = "Apache 2.0";
    spec.size_bytes = data.size();
    spec.memory_gb = 3.5f;
    app().model_install.http.protocols = "http";
    app().model_install.http.redirect_protocols = "http";
    reset_model();
    // The condition holds at once, so this only runs what construction has posted.
    run_until([] { return true; });
}

void ModelWindow::serve(std::string bytes) {
    script = [bytes = std::move(bytes)](const HttpRequest& request) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        // A request without a readable range is refused, so the downloader has to send one.
        if (!parse_range(request.range, a, b)) return HttpAnswer{"HTTP/1.1 400 Bad Request", ""};
        return partial_answer(bytes, a, b);
    };
}

void ModelWindow::reset_model() {
    LocalModelState& model = app().local_model;
    // The model keeps a pointer to this window's spec. Spec and folder are set before the status
    // is worked out from them.
    model.spec = &spec;
    model.models_folder = models;
    model.install_status = refresh_install_status(model);
    refresh();
}

void ModelWindow::run_until(const std::function<bool()>& done) {
    const bool reached = ui->run_until([&] {
        // Runs whenever the queue is empty, just before the condition is asked.
        harness.manual.run_all();
        return done();
    });
    EXPECT_TRUE(reached) << "the posted work stopped before the awaited state";
    refresh();
}

std::filesystem::path ModelWindow::partial() const { return partial_model_path(spec, models); }
std::filesystem::path ModelWindow::model_file() const { return model_file_path(spec, models); }

}  // namespace quillery::test
