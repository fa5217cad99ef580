// The record form of a staged attachment, shared by the two records that
// list them (the queued mail and the composer state).
#pragma once

#include "outbox/queued_mail.h"
#include "models/json_reader.h"

#include <span>

namespace quillery::json_form {

template <>
struct RecordForm<QueuedFile> {
    static constexpr std::string_view name = "QueuedFile";
    static std::span<const Field<QueuedFile>> fields();
};

}  // namespace quillery::json_form
