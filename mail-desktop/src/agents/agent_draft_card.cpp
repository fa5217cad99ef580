/*
 * Builds the row for one proposed draft: a title over a byline, the badge of its account, and the
 * buttons for the two decisions. The byline is first computed as plain strings and then laid out,
 * so the split around the recipients does not depend on any widget. Nothing here keeps state
 * between frames: the row is built from the draft and the shell's snapshot, and a click reaches
 * the shell through a weak pointer.
 */
#include "agents/agent_draft_card.h"

#include "agents/isolated_name.h"
#include "agents/title_line.h"
#include "ui/accessible.h"
#include "core/unicode.h"
#include "i18n/dates.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/badge.h"
#include "ui/button.h"
#include "ui/icon_tile.h"

#include <functional>

namespace quillery {

namespace {

qui::AnyElement draft_button(Shell& shell, const AgentDraft& draft, const char* prefix,
                             const char* label, ButtonVariant variant,
                             std::function<void(Shell&, const AgentDraft&)> action, qui::Window& window) {
    // The handler can run after this call has returned, so it holds a weak pointer and does
    // nothing when the shell is gone. It also captures its own copy of the draft, since the
    // reference passed in need not live that long; a click acts on the draft as it was when the
    // button was built.
    std::weak_ptr<Shell> weak = shell.weak_shell();
    const QString text = q(tr(label));
    return accessible(Button(prefix + draft.id, variant, ButtonSize::Medium)
                          .with_label(text)
                          .on_click([weak, draft, action = std::move(action)](const qui::ClickEvent&, qui::Window&) {
                              if (auto self = weak.lock()) action(*self, draft);
                          })
                          .render(window),
                      qui::AccessibleRole::Button, text);
}

// One line: the recipients give way first; the name and the time are cut
// only when they alone would not fit in most of the line.
qui::AnyElement byline_line(const AgentDraft& draft) {
    const Theme& theme = current_theme();
    const DraftByline byline = agent_draft_byline(draft);
    return qui::into_element(
        qui::div()
            .id("agents-byline-" + draft.id)
            .flex()
            .flex_row()
            .min_w(0)
            .text_size(13)
            .text_color(theme.text_secondary)
            .child(qui::text(q(byline.before)).flex_shrink_0())
            .child(qui::text(q(byline.to)).id("agents-byline-to-" + draft.id).flex_shrink(1).min_w(0).truncate())
            .child(qui::text(q(byline.after))
                       .id("agents-byline-by-" + draft.id)
                       .flex_shrink_0()
                       .max_w(qui::pct(70))
                       .truncate()));
}

}  // namespace

// Formats the whole translated sentence with a mark in the recipients' place and cuts it there, so
// a translation is free to put them anywhere. For the recipients "Anna", the sentence first splits
// into "A ", "Anna" and " · da X · Y"; moving the space then leaves "A" and " Anna".
DraftByline agent_draft_byline(const AgentDraft& draft) {
    // The recipients' place in the translated sentence, found by a mark no text holds.
    static constexpr std::string_view kMark = "\x1F";
    const std::string sentence =
        tr_args("A %@ · da %@ · %@", {std::string(kMark), isolated_name(draft.agentName),
                                       relative_time(std::chrono::time_point_cast<Moment::duration>(draft.createdAt))});
    const std::size_t at = sentence.find(kMark);
    if (at == std::string::npos) return {sentence, "", ""};
    DraftByline byline{sentence.substr(0, at), draft.to, sentence.substr(at + kMark.size())};
    // A space that ends a text is not measured; it leads the recipients instead.
    while (!byline.before.empty() && byline.before.back() == ' ') {
        // Each pass moves one space across the cut, so the three parts joined still read the same.
        // When the sentence begins with the recipients, the first part is empty and nothing moves.
        byline.before.pop_back();
        byline.to.insert(byline.to.begin(), ' ');
    }
    return byline;
}

qui::AnyElement agent_draft_card(const AgentDraft& draft, std::size_t position, std::size_t count,
                                 Shell& shell, qui::Window& window) {
    const Theme& theme = current_theme();
    // A subject made only of blanks counts as missing too, otherwise the title line would look
    // empty.
    const std::string title = unicode::is_blank(draft.subject) ? tr("(nessun oggetto)") : draft.subject;
    qui::Div row = qui::div()
                       .id("agents-draft-" + draft.id)
                       .flex()
                       .flex_row()
                       .items_center()
                       .gap(12)
                       .p(16)
                       .child(icon_tile("point.3.connected.trianglepath.dotted", 30))
                       .child(title_over(q(title), byline_line(draft), true));
    // The first account with the draft's id supplies the badge. When none matches, the card is
    // drawn without one.
    for (const Account& account : shell.snapshot().accounts) {
        if (account.id != draft.accountId) continue;
        std::move(row).child(account_badge(q(account.displayName), account_color(shell.snapshot().accounts, account.id)).flex_shrink_0());
        break;
    }
    std::move(row)
        .child(draft_button(shell, draft, "agents-discard-", "Scarta", ButtonVariant::Ghost,
                            [](Shell& a, const AgentDraft& d) { a.set_agent_draft_status(d, DraftStatus::discarded); },
                            window))
        .child(draft_button(shell, draft, "agents-review-", "Rivedi e invia", ButtonVariant::Primary,
                            [](Shell& a, const AgentDraft& d) { a.open_agent_draft(d); }, window));
    qui::Div entry = qui::div().flex().flex_col().child(std::move(row));
    // The line is a sibling of the padded row, not its child, so the padding does not shorten it.
    // With three drafts, positions 1 and 2 get a line and position 3 does not.
    if (position < count) std::move(entry).child(qui::div().id("agents-divider").h(1).w_full().flex_shrink_0().bg(theme.border));
    return qui::into_element(std::move(entry));
}

}  // namespace quillery
