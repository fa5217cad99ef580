/*
 * Keeps the profile as the text of one setting, converted by the profile's own serializer and
 * parser.
 */
#include "style/style_profile_setting.h"

namespace quillery {

Result<std::optional<WritingStyleProfile>> load_style_profile(const MailArchive& store, const std::string& key) {
    auto text = store.get_setting(key);
    if (!text) {
        return std::unexpected(text.error());
    }
    // The setting was read but does not exist: a success holding an empty optional, so callers can
    // tell it from an error.
    if (!*text) {
        return std::optional<WritingStyleProfile>();
    }
    auto profile = parse_writing_style_profile(**text);
    if (!profile) {
        return std::unexpected(profile.error());
    }
    return std::optional<WritingStyleProfile>(std::move(*profile));
}

Result<void> save_style_profile(const MailArchive& store, const std::string& key, const WritingStyleProfile& profile) {
    return store.set_setting(key, serialize_writing_style_profile(profile));
}

}  // namespace quillery
