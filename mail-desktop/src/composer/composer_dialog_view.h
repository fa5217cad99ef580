// The pending dialog over the composer window: a dimming backdrop, a card
// with title and body, the send-later picker for that dialog, and its
// buttons. The composer passes what each button does.
#pragma once

#include "composer/composer_dialog.h"
#include "models/store_time.h"
#include "qui/element.h"
#include "ui/click_handler.h"

#include <functional>
#include <optional>
#include <string>

namespace quillery {

struct ComposerDialogActions {
    ClickHandler close;        // "Annulla", "OK"
    ClickHandler send_anyway;  // "Invia comunque"
    ClickHandler attach;       // "Aggiungi allegato"
    ClickHandler save;         // "Salva"
    ClickHandler discard;      // "Non salvare"
    // "Programma invio" with the instant its render computed.
    std::function<void(UtcTime, qui::Window&)> schedule;
    std::function<void(unsigned)> set_day, set_hour, set_minute;
};

struct ComposerDialogContext {
    bool has_opened_draft = false;
    UtcTime now{};
    std::function<std::string(UtcTime)> format_send_time;
};

std::string composer_dialog_title(const ComposerDialog& dialog);
std::string composer_dialog_body(const ComposerDialog& dialog, const ComposerDialogContext& context);

// The picker's instant when it lies strictly after now.
std::optional<UtcTime> future_send_later_instant(const composer_dialog::SendLater& picker, UtcTime now);

qui::AnyElement render_composer_dialog(const ComposerDialog& dialog, const ComposerDialogContext& context,
                                       const ComposerDialogActions& actions, qui::Window& window);

// The picker's setters change their field only while the dialog is SendLater.
void set_send_later_day(std::optional<ComposerDialog>& dialog, unsigned day);
void set_send_later_hour(std::optional<ComposerDialog>& dialog, unsigned hour);
void set_send_later_minute(std::optional<ComposerDialog>& dialog, unsigned minute);

}  // namespace quillery
