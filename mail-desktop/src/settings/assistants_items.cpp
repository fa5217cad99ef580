/*
 * Builds a client's row for the connected-apps list, plus the tool chip used elsewhere on the
 * page. render_ai_client_row looks up the client's entry in AiClientsPageState, gets the badge
 * from client_badge and the buttons from client_buttons, and joins them with the logo tile.
 * Status, looks and cached logos are all found by the numeric value of AiClient. Rendering leaves
 * the page state alone: changes happen later, when a button's handler calls link_ai_client. What
 * stays between renders is the logo cache.
 */
#include "settings/assistants_items.h"

#include "ai_clients/ai_client_jobs.h"
#include "assets/embedded_assets.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "theme/theme.h"
#include "ui/badge.h"
#include "qui/image.h"

#include <QPainter>
#include <QSvgRenderer>

#include <array>

namespace quillery {

namespace {

struct ClientLook {
    const char* description;
    const char* logo;
    const char* download_page;
};

// Indexed by the numeric value of AiClient, so the order here must follow the enum. A new client
// needs an entry here and a larger array in logo_picture. The descriptions are source text,
// translated when the row is drawn.
constexpr std::array<ClientLook, 2> kLooks{{
    {"L’app Claude per computer (Claude Desktop).", "logo.claude", "https://claude.ai/download"},
    {"L’app ChatGPT per computer, tramite Codex. Non vale per ChatGPT nel browser.", "logo.openai",
     "https://chatgpt.com/download"},
}};

// The client's logo drawing in its own colours, drawn once per run.
const QImage& logo_picture(AiClient client) {
    // A null picture means not drawn yet. The array is static and never resized, so the returned
    // references stay valid for the rest of the run.
    static std::array<QImage, 2> pictures;
    QImage& picture = pictures[static_cast<std::size_t>(client)];
    if (!picture.isNull()) return picture;
    const std::optional<std::string_view> svg =
        embedded_asset("sf/" + std::string(kLooks[static_cast<std::size_t>(client)].logo) + ".svg");
    // Larger than the size it is shown at, 30 or 24, so it is scaled down and not up. QImage
    // leaves its pixels uninitialised, hence the transparent fill. From here on the picture is not
    // null, so even an asset that was not found is looked up once and then stays a transparent
    // picture.
    picture = QImage(72, 72, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Without the asset the renderer gets empty data and draws nothing.
    QSvgRenderer renderer(svg ? QByteArray(svg->data(), static_cast<qsizetype>(svg->size())) : QByteArray());
    QPainter painter(&picture);
    renderer.render(&painter);
    return picture;
}

qui::Div logo_tile(AiClient client) {
    const Theme& theme = current_theme();
    const bool claude = client == AiClient::Claude;
    // Claude's tile keeps one fill in both themes, while the other takes the theme's text colour
    // and so changes with it.
    const qui::Hsla fill = claude ? qui::Hsla{0.041f, 0.631f, 0.596f, 1.0f} : theme.text;
    const qui::Hsla edge = theme.dark ? theme.white.alpha_mul(0.16f) : theme.ink.alpha_mul(0.16f);
    return qui::div()
        .size(36)
        .flex_shrink_0()
        .rounded(10.8)
        .bg(fill)
        .border(1)
        .border_color(edge)
        .shadow({{theme.ink.alpha_mul(0.14f), 0, 2, 6, 0, false}})
        .flex()
        .items_center()
        .justify_center()
        .child(qui::image(logo_picture(client)).size(claude ? 30 : 24));
}

// Builds one or two buttons from two separate flags. Neither configured nor current gives download
// and link; configured but not current gives unlink and update; configured and current gives
// unlink alone. The code relies on child() changing the div in place, which is why `buttons` is
// used again after std::move.
qui::AnyElement client_buttons(const SettingsContext& context, const AiClientsPageState& state, bool demo,
                               AiClient client) {
    const AiClientStatus& status = state.client_status[static_cast<std::size_t>(client)];
    const std::string key(ai_client_key(client));
    // Covers the buttons that change a client's settings: they wait for the running job and for
    // the first check, before which the status is not yet known. The download button only opens a
    // web page, so it is not held.
    const bool held = state.busy || demo || !state.check_done;
    qui::Div buttons = qui::div().flex().flex_row().flex_shrink_0().items_center().gap(8);
    if (status.configured) {
        std::move(buttons).child(settings_button(context, "connector-unlink-" + key, tr_q("Scollega"),
                                                 ButtonVariant::Ghost, ButtonSize::Small, std::nullopt, held,
                                                 with_settings(context, [client](Shell& s, SettingsState& settings) {
                                                     link_ai_client(settings.ai_clients, s, client, false);
                                                 })));
    } else {
        // The handler captures its own copy of the string, since it runs after this function has
        // returned.
        const std::string page = kLooks[static_cast<std::size_t>(client)].download_page;
        std::move(buttons).child(settings_button(context, "connector-download-" + key, tr_q("Scarica l’app"),
                                                 ButtonVariant::Ghost, ButtonSize::Small, std::nullopt, false,
                                                 [page](Shell& s) { open_web_page(s, page); }));
    }
    // Linking and updating share one handler and differ only in the label. Both need the server to
    // be found and no error in `detail`; unlinking needs neither, so it stays possible in those
    // cases.
    if (!status.current)
        std::move(buttons).child(settings_button(
            context, "connector-link-" + key, tr_q(status.configured ? "Aggiorna" : "Collega"), ButtonVariant::Primary,
            ButtonSize::Small, "link", held || status.detail.has_value() || !state.server_found,
            with_settings(context, [client](Shell& s, SettingsState& settings) {
                link_ai_client(settings.ai_clients, s, client, true);
            })));
    return qui::into_element(std::move(buttons));
}

}  // namespace

// The order of the tests is the rule. An error shows even while a job runs, and until the first
// check is done the badge says it is checking, not that the client is unlinked. For example, no
// detail, check done, configured true and current false falls through to "Da aggiornare".
ClientBadge client_badge(const AiClientsPageState& state, AiClient client) {
    const AiClientStatus& status = state.client_status[static_cast<std::size_t>(client)];
    if (status.detail) return {"Da controllare", Tone::Danger, false};
    if (state.busy || !state.check_done) return {"Controllo…", Tone::Neutral, false};
    if (status.current) return {"Collegato", Tone::Success, true};
    if (status.configured) return {"Da aggiornare", Tone::Warning, false};
    return {"Non collegato", Tone::Neutral, false};
}

qui::AnyElement render_ai_client_row(const SettingsContext& context, const AiClientsPageState& state, bool demo,
                                     AiClient client) {
    const Theme& theme = current_theme();
    const AiClientStatus& status = state.client_status[static_cast<std::size_t>(client)];
    const ClientBadge badge = client_badge(state, client);
    const QString name = q(ai_client_name(client));
    qui::Div texts =
        qui::div()
            .flex()
            .flex_col()
            .flex_1()
            .min_w(0)
            .gap(2)
            .child(qui::div()
                       .flex()
                       .flex_row()
                       .items_center()
                       .gap(8)
                       .child(qui::text(name).font_weight(560).text_color(theme.text))
                       .child(status_badge(tr_q(badge.text), badge.tone,
                                           badge.check_mark ? std::optional<std::string_view>("checkmark")
                                                            : std::nullopt)))
            .child(qui::text(tr_q(kLooks[static_cast<std::size_t>(client)].description))
                       .text_size(13)
                       .text_color(theme.text_secondary));
    if (status.detail)
        std::move(texts).child(qui::div()
                                   .id("connector-detail-" + std::string(ai_client_key(client)))
                                   .text_size(13)
                                   .text_color(theme.danger)
                                   .child(tr_q(*status.detail)));
    // The state holds a single last action, so the note appears only in the row of the client it
    // concerns. It can stand below an error line, as the two tests are independent.
    if (state.last_action && state.last_action->client == client)
        std::move(texts).child(qui::div()
                                   .id("connector-note-" + std::string(ai_client_key(client)))
                                   .text_size(13)
                                   .text_color(theme.success)
                                   .child(q(tr_args(state.last_action->message, {std::string(ai_client_name(client))}))));
    // The client's key in the ids keeps the elements of the two rows apart.
    return qui::into_element(qui::div()
                                 .id("connector-row-" + std::string(ai_client_key(client)))
                                 .flex()
                                 .flex_row()
                                 .items_center()
                                 .gap(12)
                                 .py(12)
                                 .px(16)
                                 .child(logo_tile(client))
                                 .child(std::move(texts))
                                 .child(client_buttons(context, state, demo, client)));
}

// The name is shown untranslated, because it is an identifier; the caller picks the colours.
qui::Div tool_chip(std::string_view name, qui::Hsla fill, qui::Hsla text) {
    return qui::div()
        .h(20)
        .px(6)
        .rounded(6)
        .flex()
        .items_center()
        .bg(fill)
        .font_family("Consolas")
        .text_size(12)
        .text_color(text)
        .child(q(name));
}

}  // namespace quillery
