// Pattern parsing: a pattern becomes one record per token, in pattern order.
#include "datebox/DateFormat.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tavelo::datebox {
namespace {

// A compact rendering of the records: fields as F(format,part,digits[,step][,ro]),
// literals as L'text'.
std::string Describe(const std::vector<FieldInfo>& fields) {
    static const char* parts[] = {"Y", "M", "D", "h", "n", "s"};
    std::string s;
    for (const auto& r : fields) {
        if (!s.empty()) s += " ";
        if (r.IsLiteral) {
            s += "L'" + r.Format + "'";
            EXPECT_EQ(r.Part, -1);
            EXPECT_EQ(r.Digits, -1);
            EXPECT_FALSE(r.Editable);
        } else {
            s += "F(" + r.Format + "," + parts[r.Part];
            if (r.Digits != -1) s += "," + std::to_string(r.Digits);
            if (r.Step != 1) s += ",x" + std::to_string(r.Step);
            if (!r.Editable) s += ",ro";
            s += ")";
            EXPECT_EQ(r.Editable, r.Digits != -1);
        }
        EXPECT_EQ(r.Width, -1);
        EXPECT_EQ(r.Control, -1);
    }
    return s;
}

struct ParseCase {
    const char* pattern;
    const char* records;
};

class ParseFormatTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFormatTable, GivesRecordsInPatternOrder) {
    EXPECT_EQ(Describe(ParseFormat(GetParam().pattern)), GetParam().records) << GetParam().pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, ParseFormatTable,
    ::testing::Values(
        ParseCase{"dd/mm/yyyy", "F(dd,D,2) L'/' F(mm,M,2) L'/' F(yyyy,Y,4)"},
        ParseCase{"DD/MM/YYYY", "F(dd,D,2) L'/' F(mm,M,2) L'/' F(yyyy,Y,4)"},
        // Single letters and two-digit years are widened.
        ParseCase{"d/m/yy", "F(dd,D,2) L'/' F(mm,M,2) L'/' F(yyyy,Y,4)"},
        ParseCase{"c", "F(dd,D,2) L'/' F(mm,M,2) L'/' F(yyyy,Y,4) L' ' F(hh,h,2) L':' "
                       "F(nn,n,2) L':' F(ss,s,2)"},
        // The comma and the space are separate literals.
        ParseCase{"dddddd", "F(dd,D,2) L' ' F(mmmm,M,ro) L',' L' ' F(yyyy,Y,4)"},
        ParseCase{"ddddd ttttt", "F(dd,D,2) L'/' F(mm,M,2) L'/' F(yyyy,Y,4) L' ' F(hh,h,2) "
                                 "L':' F(nn,n,2) L':' F(ss,s,2)"},
        // An m after an hour field is minutes, whatever literals lie between.
        ParseCase{"hh:mm", "F(hh,h,2) L':' F(nn,n,2)"},
        ParseCase{"h - - m", "F(hh,h,2) L' ' L'-' L' ' L'-' L' ' F(nn,n,2)"},
        ParseCase{"mm/hh", "F(mm,M,2) L'/' F(hh,h,2)"},
        ParseCase{"ddd dd mmm", "F(ddd,D,ro) L' ' F(dd,D,2) L' ' F(mmm,M,ro)"},
        ParseCase{"w ww q y", "F(w,D,ro) L' ' F(ww,D,x7,ro) L' ' F(q,M,x3,ro) L' ' F(y,Y,ro)"},
        // Escapes: &x is the letter x, && an ampersand.
        ParseCase{"&d", "L'd'"}, ParseCase{"&dd", "L'dd'"}, ParseCase{"&&", "L'&'"},
        ParseCase{"&c", "L'c'"}, ParseCase{"dd&t", "F(dd,D,2) L't'"},
        // Literal words go lower case, one label per run of equal letters.
        ParseCase{"Ok", "L'o' L'k'"}, ParseCase{"yyy", "L'yyy'"}, ParseCase{"mmmmm", "L'mmmmm'"},
        ParseCase{"hhh", "L'hhh'"}, ParseCase{"tt", "L'tt'"}, ParseCase{"", "L''"},
        // A multi-byte literal stays one whole character.
        ParseCase{"dd°mm", "F(dd,D,2) L'°' F(mm,M,2)"},
        ParseCase{"yyyy-mm-dd", "F(yyyy,Y,4) L'-' F(mm,M,2) L'-' F(dd,D,2)"}),
    testsupport::NamedBy([](const ParseCase& c) { return std::string(c.pattern); }));

TEST(AddFormatToken, MinutesFollowOnlyTheLastField) {
    std::vector<FieldInfo> fields;
    AddFormatToken(fields, "hh");
    AddFormatToken(fields, ":");
    AddFormatToken(fields, "mm");
    AddFormatToken(fields, "mm");
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[2].Part, Minute);
    EXPECT_EQ(fields[3].Part, Month); // the previous field is now a minute, not an hour
}

} // namespace
} // namespace tavelo::datebox
