#pragma once
// Runtime errors of the automation runtime: a number and its text, thrown as a C++
// exception. At the dispatch boundary they turn into an error result for the caller;
// inside the library they propagate like the runtime's own errors would.
#include <stdexcept>
#include <string>

namespace tavelo::platform::automation {

enum class ErrorNumber : int {
    InvalidProcedureCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    DivisionByZero = 11,
    TypeMismatch = 13,
    InvalidPropertyValue = 380,
    InvalidPicture = 481,
};

// The runtime's standard text for an error number.
const char* ErrorText(int number) noexcept;

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(ErrorNumber number)
        : RuntimeError(static_cast<int>(number), ErrorText(static_cast<int>(number))) {}
    RuntimeError(ErrorNumber number, const std::string& detail)
        : RuntimeError(static_cast<int>(number),
                       std::string(ErrorText(static_cast<int>(number))) + ": " + detail) {}
    RuntimeError(int number, const std::string& text)
        : std::runtime_error(text), number_(number) {}

    int number() const noexcept { return number_; }

private:
    int number_;
};

[[noreturn]] inline void Raise(ErrorNumber number) { throw RuntimeError(number); }
[[noreturn]] inline void Raise(ErrorNumber number, const std::string& detail) {
    throw RuntimeError(number, detail);
}

} // namespace tavelo::platform::automation
