#pragma once
// Key sequences as test scripts write them: plain characters type themselves, "{NAME}" presses
// a named key ("{TAB}", "{ENTER}", "{F4}", "{DOWN}", …) and "{NAME n}" presses it n times,
// "+", "^" and "%" hold Shift, Ctrl or Alt for the next key or for a "( … )" group, and
// "{+}", "{^}", "{%}", "{{}", "{}}", "{(}", "{)}" type those characters. A malformed
// sequence raises KeySequenceError with the 1-based position of the fault.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::host {

class KeySequenceError : public std::runtime_error {
  public:
    KeySequenceError(const std::string& message, std::size_t position)
        : std::runtime_error(message + " at position " + std::to_string(position)),
          position_(position) {}
    std::size_t Position() const noexcept { return position_; }

  private:
    std::size_t position_;
};

// One stroke: a virtual key pressed and released with a shift state, or a character typed
// as the key that types it (virtualKey 0).
struct KeyStroke {
    int virtualKey = 0;
    int shift = 0; // vbShiftMask | vbCtrlMask | vbAltMask
    char character = 0;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

std::vector<KeyStroke> ParseKeySequence(std::string_view text);

// Queues the strokes as input. With `pumpEach` the queue runs after each key goes down and
// again after it comes up, as when a person types; without, nothing runs until the queue is
// pumped (a modal loop opened next takes the keys in order).
void InjectKeyStrokes(const std::vector<KeyStroke>& strokes, bool pumpEach);

} // namespace tavelo::host
