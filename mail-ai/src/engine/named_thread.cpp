/*
 * Starts detached threads that name themselves before running their body; the naming function here
 * is built only outside Windows.
 */
#include "engine/named_thread.h"

#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace quillery {

#ifndef _WIN32
void set_current_thread_name(std::string_view name) {
    // A longer name would be refused as a whole, so it is cut.
    const std::string text(name.substr(0, 15));
    pthread_setname_np(pthread_self(), text.c_str());
}
#endif

Result<void> spawn_named_thread(std::string_view name, std::function<void()> body) {
    try {
        // The name is copied because the thread can outlive the caller's view.
        std::thread([thread_name = std::string(name), body = std::move(body)] {
            set_current_thread_name(thread_name);
            try {
                body();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", thread_name.c_str(), e.what());
            }
        }).detach();
    } catch (const std::system_error& e) {
        return fail(e.what());
    }
    return {};
}

}  // namespace quillery
