// The cache as the UI framework's global, with fetches on threads of their
// own that report back on the UI thread.
#include <chrono>

#include "qui/app.h"
#include "qui/executor.h"
#include "sender_icons/favicons.h"

namespace quillery::sender_icons {
namespace {

// Null until init_favicons has run, so each caller checks it.
Favicons* installed() { return qui::App::get().global<Favicons>(); }

void redraw_all_windows() {
    for (qui::Window* window : qui::App::get().windows()) window->notify();
}

std::int64_t unix_now() {
    // Uses the wall clock because miss times are written to disk and compared in later runs, which
    // a steady clock does not allow.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Whatever happens on the thread, exactly one result reaches the cache.
void start_icon_fetch(IconFetchRequest request) {
    qui::spawn_thread("quillery-icon", [request = std::move(request)] {
        std::optional<QByteArray> png;
        try {
            // An exception must end as "no icon": if it left the thread, it would terminate the
            // program, and no result would free the domain's slot.
            png = run_icon_fetch(request, public_network_policy());
        } catch (...) {
            png.reset();
        }
        // The cache is looked up only once back on the UI thread, so no pointer to it is carried
        // across threads. The lambda is mutable so that png can be moved out.
        qui::run_on_ui([request, png = std::move(png)]() mutable {
            if (Favicons* favicons = installed())
                favicons->finish_icon_fetch(request.domain, request.icon_file, request.cancel, std::move(png));
        });
    });
}

}  // namespace

void init_favicons(const std::filesystem::path& data_folder, bool demo_mode, bool fetch_any_domain) {
    Favicons::Hooks hooks{start_icon_fetch, redraw_all_windows, unix_now};
    qui::App::get().set_global(std::make_shared<Favicons>(data_folder, demo_mode, fetch_any_domain, hooks));
}

SiteIcon favicon_for_domain(std::string_view domain) {
    Favicons* favicons = installed();
    return favicons ? favicons->icon_for_domain(domain) : nullptr;
}

void set_account_icon_domains(const std::unordered_set<std::string>& domains) {
    // A call made before init_favicons is not kept for later, so the known domains must be set
    // after it.
    if (Favicons* favicons = installed()) favicons->set_known_domains(domains);
}

void set_favicons_enabled(bool fetch_any_domain) {
    if (Favicons* favicons = installed()) favicons->set_enabled(fetch_any_domain);
}

void clear_favicon_cache() {
    if (Favicons* favicons = installed()) favicons->clear();
}

}  // namespace quillery::sender_icons
