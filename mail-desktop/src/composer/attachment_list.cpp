/*
 * Keeps the composer's list of files to send and draws it as a row of chips. Picked paths arrive
 * through a callback, are filtered and stored with their name and size, and each change notifies
 * the composer so that the chips are built again. Adding and removing do nothing while a mail is
 * being sent, which keeps the list fixed during that time. Callbacks hold the composer weakly and
 * do nothing once it is gone.
 */
#include "composer/attachment_list.h"

#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/div.h"
#include "qui/text.h"
#include "qui/window.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/icon_tile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace quillery {

namespace {

std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Paths are equal when their components are.
bool same_path(const std::string& a, const std::filesystem::path& b) {
    // The comparison is purely textual: "/a/./b.pdf" equals "/a/b.pdf", but two routes to one file
    // through linked folders count as different.
    return std::filesystem::path(std::u8string(a.begin(), a.end())).lexically_normal() == b.lexically_normal();
}

std::string file_name(const std::filesystem::path& path) {
    const std::filesystem::path name = path.filename();
    // A path ending in a separator has no last component, so the whole path is shown instead of an
    // empty name.
    return name.empty() ? path_text(path) : path_text(name);
}

void finish_attachment_pick(Composer& composer, OpenPathsAnswer answer) {
    // An answer that holds neither paths nor an error leaves the composer as it was.
    if (auto* paths = std::get_if<std::vector<std::filesystem::path>>(&answer)) {
        add_attachment_paths(composer, *paths);
    } else if (auto* error = std::get_if<Error>(&answer)) {
        composer.dialog = composer_dialog::Message{tr("Allega"), error->full()};
        composer.notify();
    }
}

}  // namespace

void pick_attachments(Composer& composer, qui::Window& window) {
    // The dialog may still be open when the composer closes, and a strong pointer would keep the
    // composer alive until the answer.
    std::weak_ptr<Composer> weak = composer.weak();
    composer.opening.pick_files(window.native_window(), t("Allega"), OpenChoice::SeveralFiles,
                                [weak](OpenPathsAnswer answer) {
                                    if (auto alive = weak.lock()) finish_attachment_pick(*alive, std::move(answer));
                                });
}

void add_attachment_paths(Composer& composer, const std::vector<std::filesystem::path>& paths) {
    if (composer.sending) return;
    for (const std::filesystem::path& path : paths) {
        std::error_code error;
        // symlink_status: a link is skipped, not followed.
        const auto status = std::filesystem::symlink_status(path, error);
        // Folders, links, missing files and unreadable entries are passed over silently, and the
        // remaining paths are still added.
        if (error || !std::filesystem::is_regular_file(status)) continue;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error) continue;
        // Tests against the list as it grows, so a file that appears twice in one selection is
        // added once.
        const bool listed = std::ranges::any_of(composer.attachments,
                                                [&](const QueuedFile& file) { return same_path(file.path, path); });
        if (listed) continue;
        composer.attachments.push_back({path_text(path), file_name(path), static_cast<std::uint64_t>(size)});
    }
    composer.notify();
}

void remove_attachment(Composer& composer, const std::string& path) {
    if (composer.sending) return;
    const std::filesystem::path target(std::u8string(path.begin(), path.end()));
    // Matches by path rather than by position, because positions shift whenever an earlier file is
    // removed.
    std::erase_if(composer.attachments, [&](const QueuedFile& file) { return same_path(file.path, target); });
    composer.notify();
}

std::string format_size_number(double value, bool decimal_comma) {
    std::string text = fmt::format("{:.1f}", value);
    // A whole number loses its decimal: 12.0 becomes "12", while 3.46 is rounded to "3.5", or
    // "3,5" with a comma.
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    if (decimal_comma) std::ranges::replace(text, '.', ',');
    return text;
}

std::string format_file_size(std::uint64_t bytes, std::string_view language) {
    // These three languages write a decimal point; every other code gets a comma.
    const bool comma = language != "en" && language != "ja" && language != "zh-Hans";
    if (bytes < 1'000) return std::to_string(bytes) + " byte";
    // Units are decimal, with 1,000 bytes to a KB. Kilobytes are rounded to whole numbers, so
    // 1,499 bytes read "1 KB" and 1,500 read "2 KB".
    if (bytes < 1'000'000) {
        return std::to_string(static_cast<std::uint64_t>(std::round(static_cast<double>(bytes) / 1'000.0))) + " KB";
    }
    // 2,500,000 bytes give "2,5 MB" in Italian and "2.5 MB" in English.
    if (bytes < 1'000'000'000) return format_size_number(static_cast<double>(bytes) / 1e6, comma) + " MB";
    return format_size_number(static_cast<double>(bytes) / 1e9, comma) + " GB";
}

std::vector<qui::AnyElement> attachment_chips(Composer& composer, qui::Window& window) {
    const Theme& theme = current_theme();
    const std::string language = current_language();
    const qui::Hsla border = theme.dark ? qui::white().alpha_mul(0.14f) : theme.ink.alpha_mul(0.14f);
    std::vector<qui::AnyElement> chips;
    std::weak_ptr<Composer> weak = composer.weak();
    // The index is part of the element ids, which keeps the chips and their remove buttons
    // distinct within one drawing.
    for (std::size_t i = 0; i < composer.attachments.size(); ++i) {
        const QueuedFile& file = composer.attachments[i];
        chips.push_back(qui::into_element(
            qui::div()
                .id("composer-attachment-" + std::to_string(i))
                .flex()
                .flex_row()
                .items_center()
                .flex_shrink_0()
                .gap(10)
                .pt(6)
                .pb(6)
                .pl(6)
                .pr(2)
                .rounded(12)
                .bg(theme.surface)
                .border(1)
                .border_color(border)
                .child(icon_tile("doc", 32))
                .child(qui::div()
                           .flex()
                           .flex_col()
                           .gap(1)
                           .max_w(180)
                           .min_w(0)
                           .child(qui::text(file.name).font_weight(480).truncate())
                           .child(qui::text(format_file_size(file.size, language)).text_size(12).text_color(theme.text_muted)))
                .child(IconButton{.on_click =
                                      [weak, path = file.path](const qui::ClickEvent&, qui::Window&) {
                                          // The path was copied into the closure, since file
                                          // refers into a vector that may have changed before the
                                          // click. This call then erases from that vector, so
                                          // nothing here may rely on a reference to the entry.
                                          if (auto alive = weak.lock()) remove_attachment(*alive, path);
                                      },
                                  .tooltip = QString::fromStdString(tr("Togli allegato")),
                                  .icon = "xmark",
                                  .id = "composer-attachment-remove-" + std::to_string(i),
                                  .size = 30,
                                  .icon_size = 14}
                           .render(window))));
    }
    return chips;
}

}  // namespace quillery
