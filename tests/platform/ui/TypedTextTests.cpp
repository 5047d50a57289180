// Text from the desktop's text input as KeyAscii characters in the system code page.
#include "platform/ui/Input.h"

#include <gtest/gtest.h>

#include <string>

namespace ui = tavelo::platform::ui;

namespace {

// Gives the character codes in decimal, in order, without their shift states. An event that is not
// a character becomes "?", which no expected string contains.
std::string Characters(const std::vector<ui::InputEvent>& events) {
    std::string out;
    for (const auto& e : events) {
        if (!out.empty()) out += ' ';
        out += e.kind == ui::InputEvent::Kind::Char ? std::to_string(e.key) : "?";
    }
    return out;
}

} // namespace

TEST(TypedText, BecomesCodePageCharactersAndDropsWhatTheCodePageLacks) {
    struct TextCase {
        const char* what;
        const char* utf8;
        // Code page bytes in decimal; an empty string means that nothing may be typed.
        const char* expected;
    };
    // Bytes C3 A9 decode to U+00E9, which is byte 233, while the euro sign U+20AC maps to 128. In
    // the malformed row C3 lacks its continuation byte and is dropped, "(" stays as 40, and FF is
    // dropped. The literals are split before "b" because a hex escape would otherwise swallow it
    // as another digit.
    const TextCase cases[] = {
        {"composed e acute (dead key, then e)", "\xC3\xA9", "233"},
        {"e and a combining acute compose into one character", "e\xCC\x81", "233"},
        {"euro sign has a code-page byte", "\xE2\x82\xAC", "128"},
        {"n tilde", "\xC3\xB1", "241"},
        {"a whole word from an input method, in order", "caf\xC3\xA9", "99 97 102 233"},
        {"e caron is not in the code page", "\xC4\x9B", ""},
        {"an emoji is not in the code page", "\xF0\x9F\x98\x80", ""},
        {"what the code page lacks is dropped, the rest stays",
         "a\xE4\xB8\xAD"
         "b",
         "97 98"},
        {"control characters in text are not typed", "\t\x7F", ""},
        {"C1 controls are not typed", "\xC2\x81", ""},
        {"malformed bytes type nothing",
         "a\xC3(\xFF"
         "b",
         "97 40 98"},
    };
    for (const TextCase& c : cases) {
        std::vector<ui::InputEvent> events;
        ui::AppendTypedCharacters(c.utf8, 0, events);
        EXPECT_EQ(Characters(events), c.expected) << c.what;
    }
}

TEST(TypedText, CarriesTheShiftStateOfTheKeyThatTypedIt) {
    std::vector<ui::InputEvent> events;
    ui::AppendTypedCharacters("\xC3\x89", ui::vbShiftMask, events); // capital E acute
    // ASSERT stops here on a wrong count, so the lines below never index an empty list.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, 0xC9);
    EXPECT_EQ(events[0].shift, ui::vbShiftMask);
}
