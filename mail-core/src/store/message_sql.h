// SQL pieces on the message table that several operations of the store
// share. Internal to the store's sources.
#pragma once

#include <string_view>

namespace quillery {

// The key a message's labels are stored under: its Message-ID, or "id:" and
// the row id when it has none (message_key in mail_archive.h, in SQL).
inline constexpr std::string_view message_key_sql = "coalesce(nullif(message.messageId,''),'id:'||message.id)";

// Every column but the bodies, in the table's order.
#define QUILLERY_MESSAGE_HEAD_COLUMNS                                                                           \
    "id,accountId,folderId,folderRole,uid,messageId,inReplyTo,threadKey,subject,fromName,fromAddress,toList," \
    "ccList,date,isSeen,isFlagged,isAnswered,hasAttachments,snippet,"

// Every column, both bodies cut to 20,000 characters so bounded readers
// (the label classifier, outside agents) work on bounded text.
inline constexpr std::string_view message_columns_cut_bodies =
    QUILLERY_MESSAGE_HEAD_COLUMNS
    "substr(textBody,1,20000) AS textBody,substr(htmlBody,1,20000) AS htmlBody,bodyFetched,attachments";

// Every column, the bodies read as NULL.
inline constexpr std::string_view message_columns_no_bodies =
    QUILLERY_MESSAGE_HEAD_COLUMNS "NULL AS textBody,NULL AS htmlBody,bodyFetched,attachments";

#undef QUILLERY_MESSAGE_HEAD_COLUMNS

// The bytes of a row's columns other than the bodies, the 65,536-byte
// budget a bounded reader holds every row to.
inline constexpr std::string_view message_row_size_sql =
    "length(CAST(id AS BLOB))+length(CAST(accountId AS BLOB))+length(CAST(folderId AS BLOB))+"
    "coalesce(length(CAST(messageId AS BLOB)),0)+coalesce(length(CAST(inReplyTo AS BLOB)),0)+"
    "length(CAST(threadKey AS BLOB))+length(CAST(subject AS BLOB))+coalesce(length(CAST(fromName AS BLOB)),0)+"
    "length(CAST(fromAddress AS BLOB))+length(CAST(toList AS BLOB))+length(CAST(ccList AS BLOB))+"
    "length(CAST(snippet AS BLOB))+length(CAST(attachments AS BLOB))";
inline constexpr int message_row_budget = 65536;

}  // namespace quillery
