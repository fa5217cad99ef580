/*
 * Collects the keys of the embedded Italian catalogue, which are the source texts themselves, for
 * other tests to compare with.
 */
#include "italian_sources.h"

#include "assets/embedded_file.h"
#include "core/json.h"
#include "i18n/translator.h"

namespace quillery::testing {

const std::set<std::string>& italian_source_texts() {
    // Parsed on the first call only; later calls share the same set.
    static const std::set<std::string> sources = [] {
        std::set<std::string> keys;
        for (const EmbeddedFile& file : embedded_catalog_files()) {
            if (file.path != "locales/it.json") continue;
            const Json catalog = Json::parse(file.bytes);
            for (const auto& [key, value] : catalog.items()) keys.insert(key);
        }
        return keys;
    }();
    return sources;
}

}  // namespace quillery::testing
