// Errors are values: a message and an optional chain of causes below it.
// The short form is the message alone; the full form is the message followed,
// for each cause in turn, by ": " and the cause's message. Callers that act
// on what went wrong ask for the kind, never compare texts.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>

namespace quillery {

enum class ErrorKind {
    other,
    no_rows,     // a single-row query found none
    cancelled,   // the requester stopped the operation
    over_limit,  // an input or result beyond its size limit
};

class Error {
public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}
    Error(ErrorKind kind, std::string message) : message_(std::move(message)), kind_(kind) {}
    Error(std::string message, Error cause)
        : message_(std::move(message)), cause_(std::make_shared<const Error>(std::move(cause))) {}

    const std::string& message() const { return message_; }
    ErrorKind kind() const { return kind_; }
    // True when this error or one of its causes is of the kind.
    bool is(ErrorKind kind) const;
    const Error* cause() const { return cause_.get(); }
    // The innermost error of the chain (the error itself when it has no cause).
    const Error& root() const;

    // This error placed under an outer message.
    Error context(std::string outer) const& { return Error(std::move(outer), *this); }
    Error context(std::string outer) && { return Error(std::move(outer), std::move(*this)); }

    std::string full() const;

    bool operator==(const Error& other) const { return full() == other.full(); }

private:
    std::string message_;
    ErrorKind kind_ = ErrorKind::other;
    std::shared_ptr<const Error> cause_;
};

template <class T>
using Result = std::expected<T, Error>;

// Shorthand for returning an error from a function that returns Result<T>.
inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected<Error>(Error(std::move(message)));
}
inline std::unexpected<Error> fail(Error error) {
    return std::unexpected<Error>(std::move(error));
}

}  // namespace quillery
