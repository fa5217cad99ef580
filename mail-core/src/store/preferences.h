// The desktop program's settings record and its file preferences.json.
#pragma once

#include "core/error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

enum class Appearance { system, light, dark };
enum class AccentColor { blue, indigo, violet, teal, orange, graphite };
enum class StartScreen { home, inbox, tasks };
enum class RemoteImages { ask, always };
enum class AiLength { short_, balanced, detailed };
enum class AiCreativity { precise, balanced, creative };
enum class UpdatesChannel { stable, beta };

// Fields in file order; each is written under its lowerCamelCase key.
struct Preferences {
    Appearance appearance = Appearance::system;
    AccentColor accent = AccentColor::blue;
    std::string language = "it";
    bool notifications_enabled = true;
    bool remote_images_enabled = false;
    bool launch_at_login = false;
    StartScreen start_screen = StartScreen::home;
    std::uint32_t sync_minutes = 5;
    bool dock_badge = true;
    bool menu_bar_icon = true;
    bool notify_sound = true;
    bool notify_preview = true;
    std::vector<std::string> notify_muted_accounts;
    bool access_banner = true;
    std::int32_t mark_read_delay = 0;
    RemoteImages remote_images = RemoteImages::ask;
    float message_zoom = 1.0f;
    std::uint8_t preview_lines = 2;
    bool show_sender_icons = true;
    std::uint32_t awaiting_reply_days = 7;
    float sidebar_width = 260.0f;
    float list_width = 380.0f;
    std::optional<std::string> default_account;
    bool check_attachments = true;
    bool check_subject = true;
    bool quote_original = true;
    std::uint32_t undo_send_seconds = 5;
    bool ai_enabled = true;
    bool ai_summaries = true;
    bool ai_writing = true;
    bool ai_ask = true;
    bool ai_use_style = true;
    AiLength ai_length = AiLength::balanced;
    std::string ai_language;
    AiCreativity ai_creativity = AiCreativity::balanced;
    std::string ai_custom_instructions;
    bool tasks_auto_extract = true;
    bool labels_auto_catalogue = false;
    std::string mcp_endpoint;
    UpdatesChannel updates_channel = UpdatesChannel::stable;
    bool updates_automatic = true;
    std::vector<std::string> dismissed_notices;

    bool operator==(const Preferences&) const = default;
};

Preferences default_preferences();

// Reads the JSON text of the file (an object, or an array of the values in
// field order). A real value beyond single precision is clamped to the
// largest finite value of its sign.
Result<Preferences> preferences_from_json(std::string_view text);

// The file text: every key in field order, two-blank indent, no final newline.
std::string preferences_to_json(const Preferences& preferences);

// The defaults when the file does not exist; never changes a file.
Result<Preferences> load_preferences(const std::filesystem::path& path);

// Replaces the file atomically with a private file holding the record's text.
Result<void> save_preferences(const Preferences& preferences, const std::filesystem::path& path);

}  // namespace quillery
