/*
 * Reads the settings record from disk and writes it back, leaving the JSON itself to the two
 * conversion functions. Loading passes through a bounded read, a size check and then parsing.
 * Saving fills a temporary file in the target's own folder and swaps it in as the last step, so a
 * failure before that leaves the old settings in place.
 */
#include "store/preferences.h"

#include "private_file/capped_read.h"
#include "private_file/private_file.h"
#include "private_file/temporary_file.h"

namespace quillery {

namespace {

constexpr std::size_t kMaxPreferencesBytes = 1024 * 1024;

}  // namespace

Result<Preferences> load_preferences(const std::filesystem::path& path) {
    // One byte past the limit is requested so that an oversized file shows: 1048576 bytes pass,
    // 1048577 fail the size check below.
    auto bytes = read_regular_file(path, kMaxPreferencesBytes + 1);
    if (!bytes) {
        switch (bytes.error().fault) {
            case ReadFault::missing: return default_preferences();
            case ReadFault::not_regular: return fail("Le preferenze devono essere un file regolare");
            case ReadFault::unreadable:
                return fail(std::move(bytes.error().error).context("Impossibile leggere le preferenze"));
            case ReadFault::failed: return fail(std::move(bytes.error().error));
        }
    }
    if (bytes->size() > kMaxPreferencesBytes) return fail("File preferenze troppo grande");
    auto preferences = preferences_from_json(*bytes);
    if (!preferences) return fail(std::move(preferences.error()).context("Preferenze non valide"));
    return preferences;
}

Result<void> save_preferences(const Preferences& preferences, const std::filesystem::path& path) {
    if (auto parent = ensure_private_parent(path); !parent) return parent;
    auto temporary = TemporaryFile::create_in(parent_folder_of(path));
    if (!temporary) return fail(std::move(temporary.error()));
    // Protection comes before the first byte is written, and the flush before the swap.
    if (auto protect = protect_private_file(temporary->path()); !protect) return protect;
    if (auto written = temporary->write_all(preferences_to_json(preferences)); !written) return written;
    if (auto flushed = temporary->flush_to_disk(); !flushed) return flushed;
    if (auto renamed = temporary->replace(path); !renamed)
        return fail(std::move(renamed.error()).context("Impossibile salvare le preferenze"));
    return {};
}

}  // namespace quillery
