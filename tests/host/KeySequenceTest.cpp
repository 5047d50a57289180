/*
 * Checks ParseKeySequence against two tables: one pairs text with the exact strokes expected, the
 * other pairs malformed text with the position its KeySequenceError must report.
 */
#include "host/KeySequence.h"

#include <gtest/gtest.h>

namespace tavelo::host {
namespace {

// Separate bits, so stacked modifiers combine with OR: "^+{LEFT}" expects 2 | 1 = 3.
constexpr int Shift = 1, Ctrl = 2, Alt = 4;

KeyStroke Key(int vk, int shift = 0) {
    return {vk, shift, 0};
}
// Leaves the key code zero, so typed text differs from a key press: "a" expects Char('a'), but
// "^a" expects Key('A', Ctrl).
KeyStroke Char(char c) {
    return {0, 0, c};
}

struct Case {
    const char* text;
    std::vector<KeyStroke> strokes;
};

TEST(KeySequence, ParsesCharactersNamesRepeatsAndModifiers) {
    // A modifier covers one key or one parenthesised group, so the c in "+(ab)c" stays plain. A
    // repeat count of 0 yields no strokes.
    const Case cases[] = {
        {"12{TAB}05", {Char('1'), Char('2'), Key(9), Char('0'), Char('5')}},
        {"{f4}{Down 2}{ENTER}", {Key(115), Key(40), Key(40), Key(13)}},
        {"+{TAB}^a%{F4}", {Key(9, Shift), Key('A', Ctrl), Key(115, Alt)}},
        {"+(ab)c", {Key('A', Shift), Key('B', Shift), Char('c')}},
        {"^+{LEFT}", {Key(37, Ctrl | Shift)}},
        {"{+}{^}{%}{{}{}}{(}{)}{~}",
         {Char('+'), Char('^'), Char('%'), Char('{'), Char('}'), Char('('), Char(')'), Key(13)}},
        {"~", {Key(13)}},
        {"a{x 3}", {Char('a'), Char('x'), Char('x'), Char('x')}},
        {"{TAB 0}", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseKeySequence(c.text), c.strokes) << c.text;
}

TEST(KeySequence, RefusesMalformedSequencesWithThePosition) {
    // Positions count from 1: "ab)" reports 3, the stray parenthesis. An unclosed group reports
    // its opening, and a lone "+" reports 2, just past the end.
    const std::pair<const char*, std::size_t> cases[] = {
        {"12{TAB", 3}, {"{}", 1},  {"{NOPE}", 1}, {"a{TAB x}", 2}, {"{TAB 5000}", 1},
        {"+", 2},      {"(ab", 1}, {"ab)", 3},    {"}", 1},        {"+/", 2},
    };
    for (const auto& [text, position] : cases) {
        try {
            ParseKeySequence(text);
            // Non-fatal, so the remaining cases still run.
            ADD_FAILURE() << text << " was accepted";
        } catch (const KeySequenceError& e) {
            EXPECT_EQ(e.Position(), position) << text << ": " << e.what();
        }
    }
}

} // namespace
} // namespace tavelo::host
