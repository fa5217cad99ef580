#include "mailbox/message_rows.h"

#include "ui/accessible.h"
#include "core/unicode.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "labels/label_menu.h"
#include "i18n/date_labels.h"
#include "mailbox/mailbox_commands.h"
#include "models/provider.h"
#include "qui/text.h"
#include "qui/window.h"
#include "shell/shell.h"
#include "text/plain_text.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/badge.h"
#include "ui/button.h"
#include "ui/icons.h"
#include "ui/motion.h"

namespace quillery {

namespace {

namespace motion = ui::motion;

struct MessageRowText {
    std::string date_label;
    std::vector<std::string> label_ids;
    QString sender, subject;
    std::shared_ptr<const std::string> preview;
    bool unread = false, inline_unread_dot = false, flagged = false, answered = false, has_attachments = false;
};

constexpr double kHeaderLine = 18, kSubjectLine = 17, kPreviewLine = 17;

bool badge_applies(const Shell& shell, const MailboxState& mailbox) {
    const auto& key = mailbox.last_query_key;
    if (!key || shell.snapshot().accounts.size() == 1) return false;
    return key->source.kind != ListSource::Kind::Account && key->source.kind != ListSource::Kind::Folder;
}

std::optional<std::string> own_label(const MailboxState& mailbox) {
    const auto& key = mailbox.last_query_key;
    if (key && key->source.kind == ListSource::Kind::Label) return key->source.text;
    return std::nullopt;
}

std::vector<std::string> shown_labels(const MailboxState& mailbox, const std::vector<std::string>& ids) {
    std::vector<std::string> out = ids;
    if (auto own = own_label(mailbox)) std::erase(out, *own);
    return out;
}

const Account* account_by_id(const Shell& shell, const std::string& id) {
    for (const Account& account : shell.snapshot().accounts)
        if (account.id == id) return &account;
    return nullptr;
}

qui::AnyElement render_row_text(const Shell& shell, const MailboxState& mailbox, const MessageRowText& row,
                                const std::string& account_id) {
    const Theme& theme = current_theme();
    const qui::Hsla color = row.unread ? theme.text : theme.text_secondary;
    qui::Div header = qui::div().flex().flex_row().items_center().gap(6).h(kHeaderLine);
    if (row.inline_unread_dot) std::move(header).child(qui::div().flex_shrink_0().size(8).rounded(9999).bg(theme.accent));
    std::move(header).child(qui::text(row.sender)
                                .flex_1()
                                .min_w(0)
                                .truncate()
                                .text_size(14)
                                .line_height(qui::LineHeight::px(kHeaderLine))
                                .font_weight(row.unread ? 640 : 380)
                                .text_color(color));
    if (row.flagged) std::move(header).child(icon("flag.fill", 9, theme.warning));
    if (row.answered) std::move(header).child(icon("arrowshape.turn.up.left", 12, theme.text_secondary));
    if (row.has_attachments) std::move(header).child(icon("paperclip", 10, theme.text_muted));
    std::move(header).child(qui::text(q(row.date_label))
                                .flex_shrink_0()
                                .text_size(12)
                                .font_weight(row.unread ? 480 : 380)
                                .text_color(row.unread ? theme.accent : theme.text_muted));
    qui::Div column = qui::div()
                          .flex()
                          .flex_col()
                          .flex_1()
                          .min_w(0)
                          .gap(2)
                          .child(std::move(header))
                          .child(qui::text(row.subject)
                                     .truncate()
                                     .text_size(13)
                                     .line_height(qui::LineHeight::px(kSubjectLine))
                                     .font_weight(row.unread ? 560 : 380)
                                     .text_color(color));
    const std::uint8_t lines = shell.user_preferences().preview_lines;
    if (lines > 0 && row.preview && !row.preview->empty())
        std::move(column).child(qui::text(q(*row.preview))
                                    .text_size(13)
                                    .line_height(qui::LineHeight::px(kPreviewLine))
                                    .line_clamp(lines)
                                    .text_color(theme.text_muted));
    const Account* account = badge_applies(shell, mailbox) ? account_by_id(shell, account_id) : nullptr;
    qui::AnyElement chips = render_label_chips(shell, row.label_ids);
    if (account || chips) {
        qui::Div meta = qui::div().flex().flex_row().flex_wrap().items_center().gap(6).pt(3);
        if (account) std::move(meta).child(account_badge(q(account->displayName), account_color(shell.snapshot().accounts, account->id)));
        if (chips) std::move(meta).child(std::move(chips));
        std::move(column).child(std::move(meta));
    }
    return qui::into_element(std::move(column));
}

qui::Div row_box(std::string id, std::string group) {
    return qui::div()
        .id(std::move(id))
        .group(std::move(group))
        .flex()
        .flex_row()
        .items_start()
        .gap(10)
        .p(10)
        .rounded(12)
        .relative()
        .border(1)
        .border_color(qui::hsla(0, 0, 0, 0))
        .cursor_pointer();
}

qui::AnyElement row_checkbox(Shell& shell, MailboxState& mailbox, const std::string& id, std::size_t ix, bool checked) {
    const Theme& theme = current_theme();
    qui::Div inner = qui::div().flex().items_center().justify_center().size(18).rounded(5).border(1.5);
    if (checked) std::move(inner).bg(theme.accent).border_color(theme.accent).child(icon("checkmark", 11, theme.white));
    else std::move(inner).bg(theme.surface).border_color(theme.border_strong);
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    qui::Div box = qui::div()
                       .id("row-check-" + std::to_string(ix))
                       .flex()
                       .items_center()
                       .justify_center()
                       .size(28)
                       .cursor_pointer()
                       .accessible_checked(checked)
                       .on_mouse_down(qui::MouseButton::Left,
                                      [](const qui::MouseDownEvent&, qui::Window& w) { w.stop_propagation(); })
                       .on_click([ref, id](const qui::ClickEvent&, qui::Window& w) {
                           ref([&](Shell& s, MailboxState& m) { toggle_message_from_row(m, s, id, w); });
                       })
                       .child(std::move(inner));
    return accessible(qui::into_element(std::move(box)), qui::AccessibleRole::CheckBox, q(tr("Seleziona")));
}

qui::AnyElement message_picture(const MailAddress& person, const std::string& name, bool unread) {
    const Theme& theme = current_theme();
    const auto domain = icon_domain_for_address(person.address);
    qui::Div picture = qui::div().relative().child(
        avatar(domain ? std::optional<std::string_view>(*domain) : std::nullopt, name, std::nullopt, 28));
    if (unread)
        std::move(picture).child(qui::div()
                                     .absolute()
                                     .top(-3)
                                     .right(-3)
                                     .size(12)
                                     .rounded(9999)
                                     .bg(theme.accent)
                                     .border(2)
                                     .border_color(theme.surface));
    return qui::into_element(std::move(picture).group_hover("message-row", [](qui::StyleSetter& s) { s.opacity(0); }));
}

qui::AnyElement render_draft_row(Shell& shell, MailboxState& mailbox, const AgentDraft& draft, std::size_t ix,
                                 qui::Window& window) {
    const Theme& theme = current_theme();
    const std::optional<MailAddress> person = draft_recipient(draft.to);
    const std::string name = person ? display_name(*person) : tr("Nuovo messaggio");
    MessageRowText text;
    text.date_label = list_date_label(draft.createdAt);
    text.sender = q(name);
    text.subject = subject_text(draft.subject);
    text.preview = std::make_shared<const std::string>(preview_text(snippet(draft.body, 160)));
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    qui::Div row = row_box("draft-row-" + std::to_string(ix), "draft-row")
                       .hover([bg = theme.surface_subtle](qui::StyleSetter& s) { s.bg(bg); })
                       .on_click([ref, draft](const qui::ClickEvent&, qui::Window&) {
                           ref([&](Shell& s, MailboxState&) { s.open_agent_draft(draft); });
                       });
    if (shell.user_preferences().show_sender_icons) {
        const auto domain = person ? icon_domain_for_address(person->address) : std::nullopt;
        std::move(row).child(avatar(domain ? std::optional<std::string_view>(*domain) : std::nullopt, name, std::nullopt, 28));
    }
    IconButton remove{[ref, draft](const qui::ClickEvent&, qui::Window&) {
                          ref([&](Shell& s, MailboxState&) { s.discard_agent_draft(draft); });
                      },
                      q(tr("Elimina bozza")), "trash", "draft-delete-" + std::to_string(ix), 26, 13, theme.text_secondary};
    std::move(row)
        .child(render_row_text(shell, mailbox, text, draft.accountId))
        .child(qui::div()
                   .absolute()
                   .right(6)
                   .bottom(6)
                   .opacity(0)
                   .group_hover("draft-row", [](qui::StyleSetter& s) { s.opacity(1); })
                   .child(accessible(remove.render(window), qui::AccessibleRole::Button, q(tr("Elimina bozza")))));
    return accessible(qui::into_element(std::move(row)), qui::AccessibleRole::ListItem, text.sender + " — " + text.subject);
}

qui::AnyElement render_listed_message(Shell& shell, MailboxState& mailbox, const MailboxListModel& model,
                                      std::size_t index, std::size_t ix, qui::Window& window) {
    const Theme& theme = current_theme();
    const MailMessage& message = model.messages[index];
    const MessageSelection& selection = mailbox.selection;
    const bool selected = selection.selected_ids.contains(message.id);
    const bool multi = selection.selected_ids.size() >= 2 || selection.multi_select;
    const bool pictures = shell.user_preferences().show_sender_icons;
    const bool to_side = (message.folderRole == FolderRole::sent || message.folderRole == FolderRole::drafts) &&
                         !message.toList.empty();
    const MailAddress person = to_side ? message.toList.front() : message_sender(message);
    const std::string name = display_name(person);

    auto hover = motion::hover_state(window, "message-motion-" + message.id);
    const motion::HoverState state = motion::set_selected(*hover, selected);

    MessageRowText text;
    text.date_label = list_date_label(message.date);
    text.label_ids = shown_labels(mailbox, model.labels[index]);
    text.sender = q(name);
    text.subject = subject_text(message.subject);
    text.preview = model.previews[index];
    text.unread = !message.isSeen;
    text.inline_unread_dot = text.unread && (multi || !pictures);
    text.flagged = message.isFlagged;
    text.answered = message.isAnswered;
    text.has_attachments = message.hasAttachments;

    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    const std::string id = message.id;
    qui::Div row = row_box("message-row-" + std::to_string(ix), "message-row")
                       .accessible_selected(selected)
                       .on_hover([hover](bool on, qui::Window&) { motion::set_hovered(*hover, on); })
                       .on_mouse_down(qui::MouseButton::Left,
                                      [ref, id](const qui::MouseDownEvent& e, qui::Window& w) {
                                          ref([&](Shell& s, MailboxState& m) { click_message_row(m, s, id, e.modifiers, w); });
                                      })
                       .on_mouse_down(qui::MouseButton::Right, [ref, id](const qui::MouseDownEvent& e, qui::Window& w) {
                           ref([&](Shell& s, MailboxState& m) { open_message_menu(m, s, id, e.position, w); });
                       });
    std::move(row)
        .child(motion::hover_motion(
            state, qui::into_element(qui::div().absolute().top(-1).left(-1).right(-1).bottom(-1).rounded(12).bg(theme.surface_subtle))))
        .child(motion::selection_motion(state, selected,
                                        qui::into_element(qui::div()
                                                              .absolute()
                                                              .top(-1)
                                                              .left(-1)
                                                              .right(-1)
                                                              .bottom(-1)
                                                              .rounded(12)
                                                              .bg(theme.accent_soft)
                                                              .border(1)
                                                              .border_color(theme.accent_line))));
    if (multi) {
        std::move(row).child(row_checkbox(shell, mailbox, id, ix, selected));
    } else if (pictures) {
        std::move(row).child(qui::div()
                                 .relative()
                                 .flex_shrink_0()
                                 .size(28)
                                 .child(message_picture(person, name, text.unread))
                                 .child(qui::div()
                                            .absolute()
                                            .top(0)
                                            .left(0)
                                            .opacity(0)
                                            .group_hover("message-row", [](qui::StyleSetter& s) { s.opacity(1); })
                                            .child(row_checkbox(shell, mailbox, id, ix, false))));
    }
    std::move(row).child(render_row_text(shell, mailbox, text, message.accountId));
    return accessible(qui::into_element(std::move(row)), qui::AccessibleRole::ListItem, text.sender + " — " + text.subject);
}

}  // namespace

QString subject_text(const std::string& subject) {
    if (unicode::is_blank(subject)) return q(tr("(nessun oggetto)"));
    return q(subject);
}

std::string display_name(const MailAddress& person) { return address_display_name(person); }

std::optional<MailAddress> draft_recipient(const std::string& to) {
    std::string_view rest = to;
    while (true) {
        const std::size_t cut = rest.find_first_of(",;");
        const std::string_view piece = unicode::trim(rest.substr(0, cut));
        if (!piece.empty()) {
            const std::size_t open = piece.find('<');
            const std::size_t close = piece.rfind('>');
            if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
                std::string_view name = unicode::trim(piece.substr(0, open));
                if (!name.empty() && name.front() == '"') name.remove_prefix(1);
                if (!name.empty() && name.back() == '"') name.remove_suffix(1);
                name = unicode::trim(name);
                return make_mail_address(name.empty() ? std::nullopt : std::optional<std::string>(name),
                                         unicode::trim(piece.substr(open + 1, close - open - 1)));
            }
            return make_mail_address(std::nullopt, piece);
        }
        if (cut == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(cut + 1);
    }
}

qui::AnyElement render_message_row(Shell& shell, MailboxState& mailbox, const MailboxListModel& model, std::size_t ix,
                                   qui::Window& window) {
    if (ix >= model.rows.size()) return qui::into_element(qui::div());
    const MailboxRow& row = model.rows[ix];
    if (row.kind == MailboxRow::Kind::Draft) return render_draft_row(shell, mailbox, model.drafts[row.index], ix, window);
    return render_listed_message(shell, mailbox, model, row.index, ix, window);
}

}  // namespace quillery
