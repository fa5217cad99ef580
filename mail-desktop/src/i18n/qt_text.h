// Qt strings from the project's UTF-8 texts, as the views' labels take them.
#pragma once

#include "i18n/translator.h"

#include <QString>
#include <string_view>

namespace quillery {

inline QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The translation of a source text.
inline QString t(std::string_view source) { return q(tr(source)); }

}  // namespace quillery
