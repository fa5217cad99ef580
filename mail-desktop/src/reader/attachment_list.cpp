/*
 * Lays out a message's attachments as chips with drop-down menus and runs the downloads that the
 * menus ask for. A menu entry leads to download_attachment, which queues a shell job;
 * finish_download then hands the result to the attachment actions. They share
 * reader.downloading_attachment: set before the job is queued and reset when it ends, it marks the
 * busy chip and holds off a second download. Menu callbacks go through a view_ref handle and
 * copies, because they run after the render that made them.
 */
#include "reader/attachment_list.h"

#include "attachments/attachment_actions.h"
#include "attachments/attachment_file_name.h"
#include "reader/reader_state.h"
#include "i18n/translator.h"
#include "qui/window.h"
#include "reader/reader_widgets.h"
#include "shell/shell.h"
#include "theme/theme.h"

#include <array>
#include <fmt/format.h>

namespace quillery {

namespace {

// These two tables run in parallel: kUnits[i] is written with kDecimals[i] places at most, so none
// for KB, one for MB and two for GB and TB.
constexpr std::array<const char*, 4> kUnits{"KB", "MB", "GB", "TB"};
constexpr std::array<int, 4> kDecimals{0, 1, 2, 2};

std::string without_trailing_zeros(std::string number) {
    // Without this check a whole number would lose real zeros, "100" becoming "1". With a point,
    // "1.50" becomes "1.5", and "2.0" first becomes "2." and then "2".
    if (number.find('.') == std::string::npos) return number;
    while (number.ends_with('0')) number.pop_back();
    if (number.ends_with('.')) number.pop_back();
    return number;
}

// The shell's toasts, the desktop's opener and save dialog, and its threads,
// each doing nothing once the shell is gone; a save answer that comes after is
// dropped, so nothing is written then.
AttachmentServices attachment_services(Shell& shell) {
    std::weak_ptr<Shell> weak = shell.weak_shell();
    const DesktopHooks& hooks = shell.desktop_hooks();
    AttachmentServices services;
    services.say = [weak](std::string text) {
        if (auto self = weak.lock()) self->show_toast(std::move(text), ToastKind::Info);
    };
    services.complain = [weak](std::string text) {
        if (auto self = weak.lock()) self->show_toast(std::move(text), ToastKind::Error);
    };
    services.open_with_desktop = hooks.open_with_desktop;
    // Wrapped only when the hook exists. A wrapper around an empty std::function would look
    // callable and throw when called, while an unset service can be tested for.
    if (hooks.ask_save_path)
        services.ask_save_path = [weak, ask = hooks.ask_save_path](const std::filesystem::path& start,
                                                                      const std::string& name,
                                                                      std::function<void(SavePathAnswer)> answer) {
            const auto shell_now = weak.lock();
            // The dialog is placed over the main window when there is one; otherwise it is asked
            // for with a null parent.
            qui::Window* over = shell_now ? shell_now->main_window() : nullptr;
            ask(over ? over->native_window() : nullptr, start, name, [weak, answer = std::move(answer)](SavePathAnswer chosen) {
                if (weak.lock()) answer(std::move(chosen));
            });
        };
    services.executor = shell.shell_executor();
    return services;
}

void finish_download(ReaderPaneState& reader, Shell& shell, const std::string& file_name,
                     Result<DownloadedAttachment> result) {
    // Reset for success and failure alike, and before the redraw, so the chip is drawn idle and
    // the next download can start.
    reader.downloading_attachment.reset();
    finish_attachment_download(attachment_services(shell), file_name, std::move(result));
    shell.redraw();
}

}  // namespace

std::optional<std::string> attachment_size_label(std::optional<std::int64_t> size, const std::string& language) {
    // An unknown or negative size gets no label at all, and the chip then shows the name alone.
    if (!size || *size < 0) return std::nullopt;
    if (*size < 1000) return tr_args("%lld byte", {*size});
    // The value starts in KB and moves up a unit for each further 1000. For 1300000 bytes it is
    // 1300.0 KB, then 1.3 with unit 1, giving "1.3 MB", or "1,3 MB" where the comma is used. The
    // bound on `unit` keeps anything larger in TB.
    double value = static_cast<double>(*size) / 1000.0;
    std::size_t unit = 0;
    while (value >= 1000.0 && unit + 1 < kUnits.size()) {
        value /= 1000.0;
        ++unit;
    }
    std::string number = without_trailing_zeros(fmt::format("{:.{}f}", value, kDecimals[unit]));
    if (language != "en" && language != "ja" && language != "zh-Hans")
        for (char& c : number)
            if (c == '.') c = ',';
    return number + " " + kUnits[unit];
}

qui::AnyElement render_attachment_list(Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                       qui::Window& window) {
    const std::vector<const AttachmentInfo*> attachments = visible_attachments(reader, message);
    if (attachments.empty()) return nullptr;
    const std::string language = current_language();
    qui::Div row = qui::div().flex().flex_row().gap(8).py(3).px(24);
    for (std::size_t index = 0; index < attachments.size(); ++index) {
        const AttachmentInfo& attachment = *attachments[index];
        const std::optional<std::string> size = attachment_size_label(attachment.size, language);
        AttachmentChipState chip{QString::fromStdString(attachment.filename),
                                 size ? std::optional(QString::fromStdString(*size)) : std::nullopt, index,
                                 current_theme(), is_downloading(reader, message, attachment)};
        Dropdown dropdown;
        // The index keeps the ids apart even when two attachments have the same name.
        dropdown.id = "attachment" + std::to_string(index);
        dropdown.menu_width = 240;
        dropdown.trigger = [chip](bool open) { return attachment_chip(chip, open); };
        // The menu is built later, when the drop-down asks for it, so message and attachment are
        // captured as copies and not as this call's references.
        dropdown.menu = [ref = view_ref(shell, reader), message, attachment,
                         common = is_common_attachment_type(attachment.filename)](const DropdownStateHandle& state,
                                                                                    qui::Window& w) {
            // Filled only if the handle runs the callback, so a menu asked for after the shell has
            // gone comes out empty.
            std::vector<qui::AnyElement> rows;
            ref([&](Shell& self, ReaderPaneState& pane) {
                for (DropdownItem& item : attachment_menu(self, pane, message, attachment, common, state))
                    rows.push_back(item.render(w));
            });
            return rows;
        };
        std::move(row).child(dropdown.render(window));
    }
    return qui::into_element(
        qui::div().id("reader-attachments").flex_shrink_0().overflow_x_scroll().pb(16).child(std::move(row)));
}

std::vector<DropdownItem> attachment_menu(Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                          const AttachmentInfo& attachment, bool common_type,
                                          const DropdownStateHandle& dropdown) {
    // The entries share one callback and differ only in the save_as flag they pass to it, which
    // travels on to the download.
    return attachment_menu_entries(common_type, dropdown,
                                   [ref = view_ref(shell, reader), message, attachment](bool save_as) {
                                       ref([&](Shell& self, ReaderPaneState& pane) {
                                           download_attachment(pane, self, message, attachment, save_as);
                                       });
                                   });
}

bool is_downloading(const ReaderPaneState& reader, const MailMessage& message, const AttachmentInfo& attachment) {
    // The key is made from both the message and the attachment. With no download running the mark
    // is empty and matches no key, so no chip shows as busy.
    return reader.downloading_attachment == attachment_download_key(message, attachment);
}

void download_attachment(ReaderPaneState& reader, Shell& shell, const MailMessage& message,
                         const AttachmentInfo& attachment, bool save_as) {
    // Comes before the busy mark is set, as no job would follow to reset it.
    if (shell.demo_mode()) {
        shell.show_toast(tr("Nella demo gli allegati non si scaricano: nessuna connessione ai server."), ToastKind::Info);
        return;
    }
    if (reader.downloading_attachment) return;  // one at a time; the click is ignored
    // Marked and redrawn before the job is queued, so the chip turns busy at once and a second
    // click meets the check above.
    reader.downloading_attachment = attachment_download_key(message, attachment);
    shell.redraw();

    // What the job needs from the shell, such as the preview folder and the file opener, is read
    // here and copied in, so the fetch step touches neither shell nor reader. Only the completion
    // step, which is given the shell again, changes the reader's state.
    shell.run_job<Result<DownloadedAttachment>>(
        tr_args("Scarico %@…", {attachment.filename}),
        [message, attachment, save_as, previews = shell.data_paths().data_dir / "Previews",
         store_preview = StoreAttachmentPreview(shell.desktop_hooks().open_attachment_file)](const MailArchive& store,
                                                                                             MailTransport& transport) {
            return fetch_downloaded_attachment(store, transport, message, attachment, save_as, previews, store_preview);
        },
        [&reader, file_name = attachment.filename](Shell& self, Result<DownloadedAttachment> result) {
            finish_download(reader, self, file_name, std::move(result));
        });
}

}  // namespace quillery
