// The Labels page: the user's labels with their actions, the local
// cataloguing, and the outside assistants' permission to label mail.
#include "agents/agent_policy_setters.h"
#include "ui/accessible.h"
#include "core/unicode.h"
#include "i18n/translator.h"
#include "labels/label_editor.h"
#include "settings/settings_pages.h"
#include "theme/theme.h"
#include "ui/badge.h"
#include "ui/button.h"
#include "ui/code_block.h"
#include "ui/icons.h"

namespace quillery {

namespace {

SettingsAction new_label_action(const SettingsContext& context) {
    // The action holds a reference to the label editor and not to the context, which may be gone
    // by the time of the click. The editor itself must outlive every button that carries this
    // action.
    return [&editor = context.views.label_editor](Shell& shell) { open_new_label_sheet(editor, shell, {}); };
}

// Takes the Italian source text and translates it here, so callers must not pass text that is
// already translated. It also fixes the medium size for this page's text buttons.
qui::AnyElement row_button(const SettingsContext& context, std::string id, const char* label, std::optional<std::string> icon,
                           ButtonVariant variant, bool disabled, SettingsAction action) {
    return settings_button(context, std::move(id), tr_q(label), variant, ButtonSize::Medium, std::move(icon), disabled,
                           std::move(action));
}

// The tooltip names the action; a screen reader hears it with the label's
// name, so the rows' buttons tell apart.
qui::AnyElement label_icon_button(const SettingsContext& context, std::string id, const char* icon, const char* tooltip,
                                  const char* spoken, const std::string& label_name, SettingsAction action) {
    // The button keeps only a weak pointer, so it doesn't hold the shell alive. A click that
    // arrives after the shell is gone fails the lock and does nothing.
    std::weak_ptr<Shell> weak = context.shell.weak_shell();
    IconButton button{
        .on_click = [weak, action = std::move(action)](const qui::ClickEvent&, qui::Window&) {
            if (auto shell = weak.lock()) action(*shell);
        },
        .tooltip = tr_q(tooltip),
        .icon = icon,
        .id = std::move(id),
        .size = 30,
        .icon_size = 14,
    };
    // The label's name fills the %@ of the spoken text: with a label "Fatture", the tooltip stays
    // "Modifica" while the spoken name is "Modifica Fatture".
    return accessible(button.render(context.window), qui::AccessibleRole::Button,
                      QString::fromStdString(tr_args(spoken, {label_name})));
}

// Builds one label's row: the unread count if there is one, then the open, edit and delete
// buttons. Element ids end in the label's id, so a label "42" gets "label-open-42" and its buttons
// don't share an id with those of another row.
qui::AnyElement label_row(const SettingsContext& context, const MailLabel& label) {
    const Theme& theme = current_theme();
    const std::unordered_map<std::string, std::uint64_t>& unread = context.shell.snapshot().unread_by_label;
    // A reference into the snapshot, valid while the row is built. The click handlers below
    // capture it by value and so own a copy, which they need because they run later, when the
    // snapshot may have been replaced.
    const std::string& id = label.id;
    qui::Div controls = qui::div().flex().flex_row().items_center().gap(2);
    // Looked up with find because the map is const and a label may have no entry in it. A missing
    // entry and a count of 0 are treated alike: no text is drawn. A count of 3 gives "3 non
    // lette".
    const auto count = unread.find(id);
    if (count != unread.end() && count->second != 0)
        std::move(controls).child(qui::div().pr(8).text_size(13).text_color(theme.text_muted).child(QString::fromStdString(
            tr_args("%lld non lette", {static_cast<std::int64_t>(count->second)}))));
    // Opening navigates straight to the label, while editing and deleting only open a sheet. The
    // delete button asks for confirmation first, so the click alone removes nothing.
    std::move(controls)
        .child(label_icon_button(context, "label-open-" + id, "tray", "Mostra le email", "Mostra le email di %@",
                                 label.name,
                                 [id](Shell& s) { s.navigate(Section::with_id(Section::Kind::Label, id)); }))
        .child(label_icon_button(context, "label-edit-" + id, "pencil", "Modifica", "Modifica %@", label.name,
                                 [id](Shell& s) { s.open_sheet(SheetKind::with_id(SheetKind::Kind::Label, id)); }))
        .child(label_icon_button(context, "label-delete-" + id, "trash", "Elimina", "Elimina %@", label.name,
                                 [id](Shell& s) { s.open_sheet(SheetKind::confirmation(ConfirmKind::delete_label(id))); }));
    const qui::Hsla color = parse_hex_color(label.colorHex, theme.text_muted);
    // A blank description gets a placeholder, which keeps the second line of the row filled.
    const QString description = unicode::is_blank(label.description) ? tr_q("Nessuna descrizione")
                                                                      : QString::fromStdString(label.description);
    return settings_row_with_leading(
        qui::into_element(qui::div().size(30).flex_shrink_0().flex().items_center().justify_center().child(
            icon("tag", 15, color))),
        QString::fromStdString(label.name), description, qui::into_element(std::move(controls)));
}

qui::AnyElement your_labels_section(const SettingsContext& context) {
    const std::vector<MailLabel>& labels = context.shell.snapshot().labels;
    std::vector<qui::AnyElement> rows;
    // With no labels, a single row explains them and offers to create the first. The loop after it
    // then has nothing to add, so the section shows either this row or the labels, not both.
    if (labels.empty()) {
        rows.push_back(settings_row(
            tr_q("Ancora nessuna etichetta"),
            tr_q("Le etichette dividono la posta per argomento, in tutte le caselle: Clienti, Fatture, Viaggi… "
                 "Un'email può averne più d'una."),
            "tag",
            row_button(context, "labels-empty-new", "Crea la prima", std::nullopt, ButtonVariant::Secondary, false,
                       new_label_action(context))));
    }
    for (const MailLabel& label : labels) rows.push_back(label_row(context, label));
    return settings_section(tr_q("Le tue etichette"), std::nullopt, std::move(rows));
}

qui::AnyElement local_ai_section(const SettingsContext& context) {
    // Disables all three controls of this section, since without labels there is nothing to assign
    // or take away.
    const bool no_labels = context.shell.snapshot().labels.empty();
    // Affects the first row alone: its button is disabled and reads "In corso…" during a run. The
    // automatic switch and the removal stay usable then.
    const bool running = context.shell.label_catalogue_running();
    std::vector<qui::AnyElement> rows;
    // The 30 only fills the sentence and isn't passed to catalogue_labels, so changing it here
    // changes the text and not the run. It is typed as a 64-bit integer to fit the %lld.
    rows.push_back(settings_row(
        tr_q("Cataloga adesso"),
        QString::fromStdString(tr_args("Etichetta le email degli ultimi %lld giorni che non ne hanno ancora.", {std::int64_t{30}})),
        "sparkle",
        row_button(context, "labels-catalogue", running ? "In corso…" : "Cataloga", "sparkle", ButtonVariant::Secondary,
                   no_labels || running, [](Shell& s) { s.catalogue_labels(false); })));
    rows.push_back(toggle_row(context, "labels-auto", "Cataloga la posta nuova",
                              "Dopo ogni sincronizzazione etichetta le email appena arrivate.",
                              "arrow.triangle.2.circlepath", context.shell.user_preferences().labels_auto_catalogue, no_labels,
                              [](Shell& s, bool on, qui::Window&) { s.set_labels_auto_catalogue(on); }));
    // The click calls the shell directly, with no confirmation sheet opened here, unlike the
    // delete button in label_row.
    rows.push_back(settings_row(tr_q("Etichette messe dall'AI locale"),
                                tr_q("Toglile tutte se non ti convincono. Quelle che hai confermato restano."),
                                "arrow.uturn.backward",
                                row_button(context, "labels-clear-local", "Togli", std::nullopt, ButtonVariant::Secondary,
                                           no_labels, [](Shell& s) { s.remove_auto_labels(); })));
    return settings_section(tr_q("AI locale"),
                            tr_q("Impara dalle etichette che assegni tu e dalle descrizioni. Funziona sul computer: le "
                                 "email non vengono inviate a nessun servizio."),
                            std::move(rows));
}

qui::AnyElement assistants_section(const SettingsContext& context) {
    const Theme& theme = current_theme();
    const AgentAccessPolicy& policy = context.shell.snapshot().agent_policy;
    // Decides the badge only. The label permission further down is drawn from allowLabels on its
    // own, so it can be on while the badge says "Spento", and it can be changed in that state too.
    const bool active = agent_access_active(policy);
    std::vector<qui::AnyElement> rows;
    // The row has one place for a control, so the badge and the button are put together in a
    // container first.
    qui::Div status = qui::div().flex().flex_row().items_center().gap(8).child(
        active ? status_badge(tr_q("Attivo"), Tone::Success, "circle.fill") : status_badge(tr_q("Spento"), Tone::Neutral));
    // Access itself isn't switched on this page; the button leads to the Assistants page for that.
    std::move(status).child(row_button(context, "labels-agent-configure", "Configura", std::nullopt,
                                       ButtonVariant::Secondary, false,
                                       [](Shell& s) { s.navigate(Section::settings(SettingsPage::Assistants)); }));
    rows.push_back(settings_row(tr_q("Accesso degli agenti"),
                                tr_q("Collega Claude o ChatGPT e scegli fino a quando possono accedere."),
                                "point.3.connected.trianglepath.dotted", qui::into_element(std::move(status))));
    // Never disabled: a click while a policy save runs is dropped by the setter.
    qui::AnyElement allow =
        toggle_control(context, "labels-agent-allow", policy.allowLabels, false, on_agents(context, set_agent_allow_labels));
    rows.push_back(settings_row(tr_q("Gestire le etichette"), tr_q("Creare etichette e assegnarle alle email."), "tag",
                                std::move(allow)));
    // A plain block instead of a settings row, so it sets its own padding. The prompt is
    // translated like other text and is therefore copied in the app's language. Its 14 days are
    // just part of the example and have no tie to the 30 days of the local cataloguing.
    rows.push_back(qui::into_element(
        qui::div()
            .flex()
            .flex_col()
            .p(16)
            .gap(6)
            .child(qui::text(tr_q("Prova a chiedere:")).text_size(13).text_color(theme.text_secondary))
            .child(code_block("labels-prompt-copy",
                              tr_q("Cataloga le email degli ultimi 14 giorni con le mie etichette di Quillery. Se serve "
                                   "un'etichetta nuova, proponimela prima di crearla.")))));
    return settings_section(tr_q("Claude e ChatGPT"),
                            tr_q("Gli assistenti leggono le email ancora senza etichetta e le catalogano con gli strumenti "
                                 "MCP di Quillery, solo nelle caselle che hai consentito."),
                            std::move(rows));
}

}  // namespace

// Declared outside the anonymous namespace so that code beyond this page can place it. It shares
// its action with the button of the empty list but has an id of its own, since both can be on
// screen while there are no labels.
qui::AnyElement new_label_button(const SettingsContext& context) {
    return row_button(context, "settings-new-label", "Nuova etichetta", "plus", ButtonVariant::Primary, false,
                      new_label_action(context));
}

// Each section reads the snapshot afresh and keeps nothing between calls, so a new label or a
// finished run shows up the next time the page is built.
SettingsBlocks render_labels_settings(const SettingsContext& context) {
    SettingsBlocks blocks;
    blocks.push_back(your_labels_section(context));
    blocks.push_back(local_ai_section(context));
    blocks.push_back(assistants_section(context));
    return blocks;
}

}  // namespace quillery
