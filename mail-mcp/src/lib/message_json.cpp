/*
 * Turns stored accounts and messages into the JSON that tools return. The message summary is the
 * common base: the detail object adds recipients, attachment names and a capped body, while the
 * excerpt adds only a body without quoted text. The builders take address and label maps from the
 * caller and do not touch the store; message_label_names does that, with one store call for a
 * whole list. message_list_text joins the two, fetching the names first and then building a
 * summary per message.
 */
#include "lib/message_json.h"

#include <chrono>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "core/utf8.h"
#include "lib/json_text.h"
#include "models/address.h"
#include "text/quoted_reply.h"

namespace quillery::mcp {
namespace {

Json address_list(const std::vector<MailAddress>& addresses) {
    Json list = Json::array();
    for (const auto& address : addresses) list.push_back(format_mail_address(address));
    return list;
}

}  // namespace

std::string rfc3339_seconds(UtcTime moment) {
    // Flooring to seconds matters because %S prints a fraction for finer durations: 12:00:05.900
    // becomes "12:00:05Z".
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", std::chrono::floor<std::chrono::seconds>(moment));
}

Json account_json(const Account& account, std::int64_t unread_inbox) {
    Json object = Json::object();
    object["id"] = account.id;
    object["name"] = account.displayName;
    object["email"] = account.email;
    object["provider"] = provider_display_name(account.provider);
    object["unread_inbox"] = unread_inbox;
    return object;
}

Json message_summary_json(const MailMessage& message, const std::map<std::string, std::string>& account_addresses,
                          const MessageLabelNames& label_names) {
    Json object = Json::object();
    object["id"] = message.id;
    auto address = account_addresses.find(message.accountId);
    // An account that is not in the map is shown by its id, so the field is present either way.
    object["account"] = address != account_addresses.end() ? address->second : message.accountId;
    object["folder"] = to_string(message.folderRole);
    object["from"] = format_mail_address(message_sender(message));
    object["subject"] = message.subject;
    object["date"] = rfc3339_seconds(message.date);
    object["unread"] = !message.isSeen;
    object["flagged"] = message.isFlagged;
    object["snippet"] = message.snippet;
    // The key is left out when the message has no entry or an empty list, so readers must treat a
    // missing "labels" as no labels.
    if (auto names = label_names.find(message.id); names != label_names.end() && !names->second.empty()) {
        object["labels"] = names->second;
    }
    return object;
}

Json message_detail_json(const MailMessage& message, const std::map<std::string, std::string>& account_addresses,
                         const MessageLabelNames& label_names) {
    Json object = message_summary_json(message, account_addresses, label_names);
    object["to"] = address_list(message.toList);
    object["cc"] = address_list(message.ccList);
    Json attachments = Json::array();
    for (const auto& attachment : message.attachments) attachments.push_back(attachment.filename);
    object["attachments"] = std::move(attachments);
    // The cap keeps one long message from filling the reply. A body that has not been fetched
    // gives a notice instead of an empty string, so the two cases stay distinct.
    object["body"] = message.bodyFetched
                         ? std::string(utf8_first_chars(message_body_text(message), kDetailBodyLimit))
                         : std::string("(Corpo non ancora scaricato: apri il messaggio in Quillery.)");
    return object;
}

Json message_excerpt_json(const MailMessage& message, const std::map<std::string, std::string>& account_addresses,
                          std::size_t limit) {
    // The empty label map means an excerpt carries no "labels" key, whatever labels the message
    // has.
    Json object = message_summary_json(message, account_addresses, {});
    // Quotes are stripped before the cut, so the limit is spent on the sender's own words and not
    // on the thread below them.
    const std::string own_text = strip_quoted_reply(message_body_text(message), std::nullopt);
    object["body"] = std::string(utf8_first_chars(own_text, limit));
    return object;
}

Result<MessageLabelNames> message_label_names(const ToolContext& context, const std::vector<MailMessage>& messages) {
    MessageLabelNames names;
    // An empty list needs no names, so the store is not asked.
    if (messages.empty()) return names;
    auto assigned = context.server.store.labels_for_messages(messages, false);
    if (!assigned) return fail(assigned.error());
    for (const auto& [message_id, label_ids] : *assigned) {
        auto& list = names[message_id];
        for (const auto& label_id : label_ids) {
            // Label ids without a known name are skipped. A message whose ids are all unknown
            // keeps an empty list, which the summary treats like no labels.
            if (auto name = context.label_names.find(label_id); name != context.label_names.end()) {
                list.push_back(name->second);
            }
        }
    }
    return names;
}

Result<std::string> message_list_text(const ToolContext& context, const std::vector<MailMessage>& messages) {
    auto names = message_label_names(context, messages);
    if (!names) return fail(names.error());
    Json list = Json::array();
    for (const auto& message : messages) {
        list.push_back(message_summary_json(message, context.account_addresses, *names));
    }
    return tool_json_text(list);
}

}  // namespace quillery::mcp
