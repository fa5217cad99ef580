// The pieces every settings page is built from: captioned cards of rows, the
// standard row, switches, the dimming of a disabled control, link rows, notes,
// status lines and numbered steps with bold parts. Stateless builders of the
// render pass; a control's handler reaches the shell through a weak handle and
// does nothing once the shell is gone.
#pragma once

#include "qui/div.h"
#include "settings/settings_state.h"
#include "shell/shell.h"
#include "qui/text.h"
#include "ui/button.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillery {

struct AccountForm;
struct AgentsState;
struct LabelEditor;
struct ModelInstallOptions;
struct ReaderPaneState;

// The other views' states that settings pages show or change, passed in by
// the shell that holds them. A control's handler may keep these: handlers run
// only while the shell, and with it every state, lives.
struct SettingsViews {
    AccountForm& account_form;
    AgentsState& agents;
    LabelEditor& label_editor;
    ModelInstallOptions& model_install;
    // A removed model stops the open message's summary.
    ReaderPaneState& reader;
};

// The shell, the settings' own state, its neighbours and the window being
// drawn: what a control binds its handler to.
struct SettingsContext {
    Shell& shell;
    SettingsState& settings;
    SettingsViews views;
    qui::Window& window;
};

using SwitchHandler = std::function<void(Shell&, bool on, qui::Window&)>;
using AccountSwitchHandler = std::function<void(Shell&, const std::string& carried, bool on, qui::Window&)>;
using LinkHandler = std::function<void(Shell&, qui::Window&)>;
using SettingsAction = std::function<void(Shell&)>;

// An action on the settings' own state, run only while the shell holding it lives.
SettingsAction with_settings(const SettingsContext& context, std::function<void(Shell&, SettingsState&)> action);
// A policy switch: the setter works on the Agents view's state.
SwitchHandler on_agents(const SettingsContext& context, void (*setter)(AgentsState&, Shell&, bool));

// The element ids of a caption's text (of a group of rows, or of a card of
// its own) and of a row's title: what a page shows by name, and so what the
// settings search must know.
inline constexpr std::string_view kSettingsCaptionId = "settings-caption";
inline constexpr std::string_view kSettingsCardCaptionId = "settings-card-caption";
inline constexpr std::string_view kSettingsRowTitleId = "settings-row-title";

// `tr` of a source text as the framework's string.
QString tr_q(std::string_view source);

// The caption above a card.
qui::Div settings_hint(QString text);
// A caption, a card holding `content`, and a note under it.
qui::AnyElement settings_card(QString title, std::optional<QString> note, qui::AnyElement content);
// A caption, a card of rows with inset separators between them, and a note.
qui::AnyElement settings_section(std::optional<QString> title, std::optional<QString> note,
                                 std::vector<qui::AnyElement> rows);

// Title and description on the left (the texts shown as given), the control
// at the right edge; `icon` is drawn as a 30 px tile before the texts.
qui::AnyElement settings_row(QString title, std::optional<QString> description, std::optional<std::string> icon,
                             qui::AnyElement control);
qui::AnyElement settings_row_with_leading(qui::AnyElement leading, QString title, std::optional<QString> description,
                                          qui::AnyElement control);

// The control told to a screen reader by what its row is about: a switch,
// which shows no label of its own, is named by the title (unless it has a
// name); another control (a picker showing its value, a button) is described
// by it.
qui::AnyElement titled_control(qui::AnyElement control, const QString& title);

// The control faded to 45 % under a layer that takes every mouse event.
qui::AnyElement disabled_overlay(qui::AnyElement control, bool disabled);

// A switch showing `checked`; a click hands the opposite state to the handler.
qui::AnyElement toggle_control(const SettingsContext& context, std::string id, bool checked, bool disabled,
                               SwitchHandler handler);
qui::AnyElement toggle_control(const SettingsContext& context, std::string id, bool checked, bool disabled,
                               std::string carried, AccountSwitchHandler handler);
// A row with a switch; title and description are source texts (nullptr: none).
qui::AnyElement toggle_row(const SettingsContext& context, std::string id, const char* title,
                           const char* description, std::optional<std::string> icon, bool checked, bool disabled,
                           SwitchHandler handler);
// A whole row that is one click target, ending in a chevron.
qui::AnyElement link_row(const SettingsContext& context, std::string id, const char* title, const char* description,
                         std::string icon, LinkHandler handler);

// A button whose click runs `action` on the view while it exists.
qui::AnyElement settings_button(const SettingsContext& context, std::string id, QString label, ButtonVariant variant,
                                ButtonSize size, std::optional<std::string> icon, bool disabled,
                                SettingsAction action);
// Opens `url` in the web browser, where the desktop offers one.
void open_web_page(Shell& shell, const std::string& url);

qui::AnyElement note_line(std::string_view icon, QString text);
qui::AnyElement status_line(std::string_view icon, QString text, qui::Hsla color);

struct SettingsStep {
    std::string text;  // translated; "**" marks bold parts
    bool done = false;
};
qui::AnyElement numbered_steps(const std::vector<SettingsStep>& steps);

// A text without its "**" markers and the byte ranges of the output drawn bold.
struct BoldMarkup {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> bold;
};
BoldMarkup parse_bold_markup(std::string_view text);
// The parsed text as a text element, its bold ranges at weight 560.
qui::Text bold_markup_text(const BoldMarkup& markup);

}  // namespace quillery
