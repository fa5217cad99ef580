// The signature kinds with the labels the signature editor's kind switch
// shows: "HTML" stays as it is, the others are translated.
#pragma once

#include "models/signature.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quillery {

std::vector<std::pair<SignatureKind, std::string>> signature_kind_options(std::span<const SignatureKind> kinds);

}  // namespace quillery
