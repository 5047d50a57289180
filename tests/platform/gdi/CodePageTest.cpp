/*
 * Checks conversion between UTF-8 and the system code page in both directions, and what takes the
 * place of input that cannot be converted.
 */
#include "platform/gdi/CodePage.h"

#include <gtest/gtest.h>

namespace tavelo::platform::gdi {
namespace {

TEST(CodePage, Utf8AndTheSystemCodePage) {
    struct Case {
        std::string utf8, ansi;
    };
    // The euro sign and the curly quotes sit at 0x80, 0x93 and 0x94, where Latin-1 has control
    // characters.
    for (const Case& c :
         {Case{"Oggi: 12", "Oggi: 12"}, Case{"perch\xc3\xa9 \xc3\xa8", "perch\xe9 \xe8"},
          Case{"\xe2\x82\xac 5", "\x80 5"}, Case{"\xe2\x80\x9cok\xe2\x80\x9d", "\x93ok\x94"}}) {
        EXPECT_EQ(Utf8ToSystemCodePage(c.utf8), c.ansi);
        EXPECT_EQ(SystemCodePageToUtf8(c.ansi), c.utf8);
    }
    // Characters the code page lacks and broken sequences become "?".
    EXPECT_EQ(Utf8ToSystemCodePage("\xe4\xb8\xad"), "?");
    EXPECT_EQ(Utf8ToSystemCodePage("a\xc3"), "a?");
    EXPECT_EQ(Utf8ToSystemCodePage("\xff"
                                   "b"),
              "?b");
    // The broken lead byte alone is replaced; the bracket is no continuation byte and must
    // survive.
    EXPECT_EQ(Utf8ToSystemCodePage("\xc3(x"), "?(x");
    EXPECT_EQ(SystemCodePageToUnicode(0x81), U'\x81'); // undefined byte: itself
}

} // namespace
} // namespace tavelo::platform::gdi
