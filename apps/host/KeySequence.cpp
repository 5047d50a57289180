/*
 * Turns a key sequence text into a list of strokes and feeds such a list to the window system's
 * input. Parsing descends recursively over one string: a shared position only moves forward, while
 * the modifiers in force are passed down as an argument and so end with the item they were written
 * for. The whole text is parsed before a list exists to inject, so a malformed one queues nothing.
 * A stroke with virtual key 0 leaves the choice of key to injection.
 */
#include "host/KeySequence.h"

#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tavelo::host {

namespace {

struct NamedKey {
    const char* name;
    int virtualKey;
};

// Names stand in capitals because Braced folds the written name to capitals before comparing. An
// alias is simply another row with the same code.
constexpr NamedKey NamedKeys[] = {
    {"BACKSPACE", 8}, {"BS", 8},      {"BKSP", 8},   {"TAB", 9},        {"ENTER", 13},
    {"ESC", 27},      {"ESCAPE", 27}, {"SPACE", 32}, {"PGUP", 33},      {"PGDN", 34},
    {"END", 35},      {"HOME", 36},   {"LEFT", 37},  {"UP", 38},        {"RIGHT", 39},
    {"DOWN", 40},     {"INSERT", 45}, {"INS", 45},   {"DELETE", 46},    {"DEL", 46},
    {"F1", 112},      {"F2", 113},    {"F3", 114},   {"F4", 115},       {"F5", 116},
    {"F6", 117},      {"F7", 118},    {"F8", 119},   {"F9", 120},       {"F10", 121},
    {"F11", 122},     {"F12", 123},   {"ADD", 107},  {"SUBTRACT", 109}, {"MULTIPLY", 106},
    {"DIVIDE", 111},
};

// Separate bits, so stacked modifiers combine by or: "+^a" gives 1 | 2 = 3 on key 65.
constexpr int ShiftMask = 1, CtrlMask = 2, AltMask = 4;

int ModifierOf(char c) {
    switch (c) {
    case '+':
        return ShiftMask;
    case '^':
        return CtrlMask;
    case '%':
        return AltMask;
    default:
        return 0;
    }
}

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::vector<KeyStroke> Run() {
        while (pos_ < text_.size())
            Item(0);
        return std::move(out_);
    }

  private:
    // One key, braced name or group, with the modifiers held around it.
    void Item(int held) {
        // Only a modifier can lead here with the text used up, as the loops test the position
        // first. A lone "+" is reported at position 2, just after it.
        if (pos_ >= text_.size()) throw KeySequenceError("a modifier without a key", pos_ + 1);
        const char c = text_[pos_];
        if (int m = ModifierOf(c)) {
            ++pos_;
            Item(held | m);
            return;
        }
        if (c == '(') {
            const std::size_t open = pos_++;
            // Each item inside gets the modifiers held outside, so "+(ab)" gives keys 65 and 66,
            // both with shift 1. A nested group consumes its own ')', which leaves this loop to
            // stop at the matching one.
            while (pos_ < text_.size() && text_[pos_] != ')')
                Item(held);
            if (pos_ >= text_.size()) throw KeySequenceError("an unclosed '('", open + 1);
            ++pos_;
            return;
        }
        // The group loop stops at its ')' before calling Item, so one seen here closes nothing, or
        // follows a modifier as in "(+)".
        if (c == ')' || c == '}')
            throw KeySequenceError(std::string("a stray '") + c + "'", pos_ + 1);
        if (c == '{') {
            Braced(held);
            return;
        }
        // Stepping first makes pos_ the 1-based position of this character, which is why Char
        // reports it without adding 1.
        ++pos_;
        Char(c, held);
    }

    void Char(char c, int held) {
        if (c == '~') {
            out_.push_back({13, held, 0});
        } else if (held) {
            // A held modifier presses the key of the character (letters by their capital).
            const unsigned char u = static_cast<unsigned char>(c);
            // Letters and digits have virtual keys equal to their capital ASCII codes; symbols
            // have no such rule, so they are refused under a modifier.
            if (!std::isalnum(u)) throw KeySequenceError("a modifier before a symbol", pos_);
            out_.push_back({std::toupper(u), held, 0});
        } else {
            out_.push_back({0, 0, c});
        }
    }

    void Braced(int held) {
        const std::size_t open = pos_++;
        // "{}}" and "{{}" name the braces themselves.
        std::size_t close = text_.find('}', pos_ + (pos_ < text_.size() && text_[pos_] == '}'));
        if (close == std::string_view::npos) throw KeySequenceError("an unclosed '{'", open + 1);
        std::string_view body = text_.substr(pos_, close - pos_);
        pos_ = close + 1;
        if (body.empty()) throw KeySequenceError("an empty '{}'", open + 1);

        int count = 1;
        if (auto space = body.find(' '); space != std::string_view::npos) {
            std::string_view digits = body.substr(space + 1);
            // The number must fill the rest of the braces, so "{TAB 3x}" and "{TAB }" are refused.
            // A count of 0 is accepted and gives no strokes.
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
            if (ec != std::errc() || end != digits.data() + digits.size() || count < 0 ||
                count > 1000)
                throw KeySequenceError("a bad repeat count", open + 1);
            body = body.substr(0, space);
        }
        // Goes to Char rather than Item, so a modifier sign or bracket in braces loses its special
        // meaning.
        if (body.size() == 1) {
            for (int i = 0; i < count; ++i)
                Char(body[0], held);
            return;
        }
        std::string upper(body);
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        for (const NamedKey& k : NamedKeys) {
            if (upper == k.name) {
                for (int i = 0; i < count; ++i)
                    out_.push_back({k.virtualKey, held, 0});
                return;
            }
        }
        throw KeySequenceError("an unknown key {" + std::string(body) + "}", open + 1);
    }

    // A view, not a copy: the text must outlive the parser, which here lives only within
    // ParseKeySequence.
    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<KeyStroke> out_;
};

} // namespace

std::vector<KeyStroke> ParseKeySequence(std::string_view text) {
    return Parser(text).Run();
}

void InjectKeyStrokes(const std::vector<KeyStroke>& strokes, bool pumpEach) {
    namespace ui = platform::ui;
    auto pump = [pumpEach] {
        if (pumpEach) ui::DoEvents();
    };
    for (const KeyStroke& s : strokes) {
        int vk = s.virtualKey, shift = s.shift;
        if (!vk) {
            // A character: the key that types it, where there is one; else the character alone.
            const unsigned char c = static_cast<unsigned char>(s.character);
            if (std::isdigit(c) || c == ' ') {
                vk = c;
            } else if (std::isalpha(c)) {
                // The case of the letter sets the shift state: 'A' is key 65 with shift 1, 'a' key
                // 65 with shift 0.
                vk = std::toupper(c);
                shift = std::isupper(c) ? ShiftMask : 0;
            } else {
                ui::InjectChar(c);
                pump();
                continue;
            }
        }
        ui::InjectKeyDown(vk, shift);
        pump();
        ui::InjectKeyUp(vk, shift);
        pump();
    }
}

} // namespace tavelo::host
