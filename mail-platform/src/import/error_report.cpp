/*
 * Turns an error into plain text, following its cause pointers from the outermost to the innermost
 * until there is none.
 */
#include "import/error_report.h"

namespace quillery {

std::string error_report(const Error& error) {
    std::string text = "Error: " + error.message() + "\n";
    if (error.cause() == nullptr) return text;
    text += "\nCaused by:\n";
    for (const Error* cause = error.cause(); cause != nullptr; cause = cause->cause())
        text += "    " + cause->message() + "\n";
    return text;
}

}  // namespace quillery
