/*
 * Walks the chain of causes from the outermost error inwards, to find the innermost one, look for
 * a kind, or join the messages.
 */
#include "core/error.h"

namespace quillery {

const Error& Error::root() const {
    const Error* e = this;
    while (e->cause_) e = e->cause_.get();
    return *e;
}

bool Error::is(ErrorKind kind) const {
    for (const Error* e = this; e != nullptr; e = e->cause_.get()) {
        if (e->kind_ == kind) return true;
    }
    return false;
}

// An error "a" caused by "b", itself caused by "c", gives "a: b: c". Equality of errors compares
// this text, so its form matters there too.
std::string Error::full() const {
    std::string text = message_;
    for (const Error* e = cause_.get(); e != nullptr; e = e->cause_.get()) {
        text += ": ";
        text += e->message_;
    }
    return text;
}

}  // namespace quillery
