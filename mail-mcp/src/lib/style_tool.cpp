// get_writing_style: how the user writes, from the profile the desktop learnt.
#include "lib/json_text.h"
#include "lib/tool_handlers.h"
#include "models/style_profile.h"
#include "style/style_prompt.h"

namespace quillery::mcp {
namespace {

constexpr std::size_t kStyleSamples = 3;
constexpr std::string_view kSampleSeparator = "\n\n---\n";

}  // namespace

Result<std::string> get_writing_style_tool(const ToolContext& context) {
    auto stored = context.server.store.get_setting("style.profile");
    if (!stored) return fail(stored.error());
    // The outer Result tells whether the read worked, the inner optional whether a profile exists.
    // A missing profile is a normal answer with advice, not an error.
    if (!*stored) return std::string("Stile non ancora analizzato. Avvia l'analisi in Quillery › Stile di scrittura.");
    // The false argument turns off exceptions, so bad JSON comes back as a discarded value.
    const Json value = Json::parse(**stored, nullptr, false);
    if (value.is_discarded()) return fail("Il profilo di stile salvato non è JSON valido");
    auto profile = from_json<WritingStyleProfile>(value);
    // Valid JSON that does not fit the profile type is handed over as it is.
    if (!profile) return tool_json_text(value);

    const std::optional<std::string> recipient = optional_string_argument(context.arguments, "recipient");
    // The view points into recipient, which must therefore stay alive during the call.
    std::string text = style_prompt_text(
        *profile, recipient ? std::optional<std::string_view>(*recipient) : std::nullopt);
    for (std::size_t i = 0; i < profile->samples.size() && i < kStyleSamples; ++i) {
        text += kSampleSeparator;
        text += profile->samples[i];
    }
    return text;
}

}  // namespace quillery::mcp
