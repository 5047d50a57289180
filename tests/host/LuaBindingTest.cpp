// The Lua binding as a script meets it: each property type round-trips through dispatch,
// enumerations go by name, runtime errors arrive with their numbers, event handlers hand
// their by-reference arguments back, and a control that left the form is refused.
#include "SessionFixture.h"

#include "platform/com/Dispatch.h"

namespace tavelo::host::testing {
namespace {

using platform::automation::Variant;
using HostSession = SessionFixture;

struct RoundTrip {
    const char* statement;  // run first
    const char* expression; // its tostring() is compared
    const char* expected;
};

void PrintTo(const RoundTrip& c, std::ostream* out) {
    *out << c.statement << " => " << c.expression;
}

class LuaBinding : public SessionFixture, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(LuaBinding, RoundTrips) {
    const RoundTrip& c = GetParam();
    ASSERT_TRUE(Run(std::string(c.statement) + "\nresult = " + c.expression))
        << (errors_.empty() ? "" : errors_.back());
    EXPECT_EQ(Global("result"), c.expected) << c.statement;
}

INSTANTIATE_TEST_SUITE_P(
    EachType, LuaBinding,
    ::testing::Values(
        // Date: composed in Lua, coerced from text (regional settings) and from a serial.
        RoundTrip{"DateBox1.Value = Date(2024, 6, 15)", "DateBox1.Value", "6/15/2024"},
        RoundTrip{"DateBox1.Value = '12/25/2024'", "Format(DateBox1.Value, 'dd-mm-yyyy')",
                  "25-12-2024"},
        RoundTrip{"DateBox1.Value = 45458", "DateBox1.Value.day", "15"},
        RoundTrip{"", "Date(2024, 6, 15) < Date(2024, 6, 16)", "true"},
        // Boolean, Long, String.
        RoundTrip{"DateBox1.Locked = true", "DateBox1.Locked", "true"},
        RoundTrip{"DateBox1.SmallChange = 3", "DateBox1.SmallChange", "3"},
        RoundTrip{"DateBox1.SmallChange = '4'", "math.type(DateBox1.SmallChange)", "integer"},
        RoundTrip{"DateBox1.DateFormat = 'yyyy'", "DateBox1.DateFormat", "yyyy"},
        // Enumerations by name, by number, and as global tables.
        RoundTrip{"DateBox1.Alignment = 'Right Justify'", "DateBox1.Alignment", "1"},
        RoundTrip{"DateBox1.Alignment = eAlignment.Center", "DateBox1.Alignment", "2"},
        // OLE colours read back unsigned, system colours included.
        RoundTrip{"DateBox1.BackColor = 0x80000005", "string.format('%X', DateBox1.BackColor)",
                  "80000005"},
        RoundTrip{"DateBox1.ForeColor = 0xFF", "DateBox1.ForeColor", "255"},
        // Variant: Null and a date through ValueDB.
        RoundTrip{"DateBox1.Nullable = true; DateBox1.ValueDB = Null", "DateBox1.ValueDB == Null",
                  "true"},
        RoundTrip{"DateBox1.ValueDB = Date(2001, 2, 3)", "DateBox1.Value", "2/3/2001"},
        // Objects: the font comes back as an object of its own.
        RoundTrip{"f = DateBox1.Font; f.Bold = true; DateBox1.Font = f", "DateBox1.Font.Bold",
                  "true"},
        // Extender properties come from the container.
        RoundTrip{"DateBox2.Left = 300", "DateBox2.Left .. ' ' .. DateBox2.Name", "300 DateBox2"},
        // Methods, called with a colon or a dot.
        RoundTrip{"", "math.type(DateBox1:TextWidth()) .. ' ' .. math.type(DateBox1.TextLeft())",
                  "integer integer"},
        RoundTrip{"", "tostring(DateBox1)", "DateBox DateBox1"}));

struct Failure {
    const char* statement;
    int number;
};

void PrintTo(const Failure& c, std::ostream* out) {
    *out << c.statement;
}

class LuaErrors : public SessionFixture, public ::testing::WithParamInterface<Failure> {};

// A runtime error reaches the script as an error object with the number; pcall catches it and
// the form goes on working.
TEST_P(LuaErrors, CarryTheRuntimeNumber) {
    const Failure& c = GetParam();
    ASSERT_TRUE(Run(std::string("local ok, e = pcall(function() ") + c.statement +
                    " end)\n"
                    "number = type(e) == 'table' and e.number or -1\n"
                    "text = tostring(e)\n"
                    "DateBox1.Value = Date(2020, 1, 2)\n"
                    "after = DateBox1.Value"));
    EXPECT_EQ(Global("number"), std::to_string(c.number)) << c.statement;
    EXPECT_NE(Global("text").find("runtime error " + std::to_string(c.number)), std::string::npos)
        << Global("text");
    EXPECT_EQ(Global("after"), "1/2/2020");
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, LuaErrors,
    ::testing::Values(Failure{"DateBox1.Value = {}", 13},              // no automation value
                      Failure{"DateBox1.Value = 'not a date'", 13},    // coercion fails
                      Failure{"DateBox1.SmallChange = 1e12", 6},       // overflow
                      Failure{"DateBox1.Alignment = 'Sideways'", 380}, // no such member
                      Failure{"local x = DateBox1.NoSuchThing", 438},
                      Failure{"DateBox1.NoSuchThing = 1", 438},
                      Failure{"DateBox1.Name = 'x'", 383}, // read-only
                      Failure{"DateBox1:TextWidth(1, 2, 3)", 450}, Failure{"Date(1, 2)", 450}));

TEST_F(HostSession, ScriptErrorsNameTheirLine) {
    EXPECT_FALSE(Run("local a = 1\n\nDateBox1.Value = {}\n", "broken.lua"));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("broken.lua:3: runtime error 13"), std::string::npos) << errors_[0];

    EXPECT_FALSE(Run("x = 1\nif then\n", "syntax.lua"));
    ASSERT_EQ(errors_.size(), 2u);
    EXPECT_NE(errors_[1].find("syntax.lua:2:"), std::string::npos) << errors_[1];
    EXPECT_EQ(session_->Failures(), 2);
}

TEST_F(HostSession, HandlersRunAndHandByReferenceArgumentsBack) {
    ASSERT_TRUE(Run("seen = ''\n"
                    "function DateBox1_KeyDown(KeyCode, Shift)\n"
                    "  seen = seen .. KeyCode .. '/' .. Shift .. ' '\n"
                    "  return '65', nil\n"
                    "end\n"
                    "function DateBox1_MouseDown(Button, Shift, X, Y) return nil, nil, 1.5 end\n"));
    auto& box = *session_->Form().Find("DateBox1");
    const auto& events = *box.Object().ClassInfo()->DefaultSource();

    std::vector<Variant> key{Variant(std::int16_t{40}), Variant(std::int16_t{1})};
    session_->OnEvent(box, *events.Find("KeyDown", platform::com::InvokeKind::Method), key);
    EXPECT_EQ(Global("seen"), "40/1 ");
    EXPECT_EQ(key[0], Variant(std::int16_t{65})); // coerced to the declared Integer
    EXPECT_EQ(key[1], Variant(std::int16_t{1}));  // nil keeps it

    std::vector<Variant> mouse{Variant(std::int16_t{1}), Variant(std::int16_t{0}), Variant(2.0f),
                               Variant(3.0f)};
    session_->OnEvent(box, *events.Find("MouseDown", platform::com::InvokeKind::Method), mouse);
    EXPECT_EQ(mouse[2], Variant(1.5f));
    EXPECT_EQ(mouse[3], Variant(3.0f));
    EXPECT_EQ(session_->EventLog().back(), "DateBox1.MouseDown 1 0 2 3");
}

// A handler that fails is reported with its line; the event and the form carry on.
TEST_F(HostSession, AFailingHandlerLosesNothing) {
    ASSERT_TRUE(Run("function DateBox1_Change()\n  error('boom')\nend\n", "handlers.lua"));
    ASSERT_TRUE(Run("DateBox1.Value = Date(2024, 1, 2)\nafter = DateBox1.Value"));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("handlers.lua:2: boom"), std::string::npos) << errors_[0];
    EXPECT_EQ(Global("after"), "1/2/2024");
    EXPECT_EQ(session_->EventLog().back(), "DateBox1.Change");
}

// Once the form is replaced, the old controls' handles refuse every use with error 91, and
// the new form's controls are the globals.
TEST_F(HostSession, ControlsOfAReplacedFormAreRefused) {
    ASSERT_TRUE(Run("old = DateBox1"));
    persist::FormRecord next;
    next.controls = {DateBoxRecord("DateBox1", 150)};
    session_->Open(next);
    ASSERT_TRUE(Run("local ok, e = pcall(function() return old.Value end)\n"
                    "number = e.number\n"
                    "name = tostring(old)\n"
                    "gone = DateBox2 == nil\n"
                    "fresh = DateBox1 ~= old"));
    EXPECT_EQ(Global("number"), "91");
    EXPECT_EQ(Global("name"), "DateBox DateBox1 (destroyed)");
    EXPECT_EQ(Global("gone"), "true");
    EXPECT_EQ(Global("fresh"), "true");
}

// A form that fails to load leaves the one shown as it was.
TEST_F(HostSession, AFormThatFailsToLoadKeepsTheOldOne) {
    persist::FormRecord bad;
    bad.controls = {DateBoxRecord("DateBox1", 150)};
    bad.controls.push_back(bad.controls[0]);
    bad.controls[1].progId = "Tavelo.NoSuchClass";
    bad.controls[1].name = "Other";
    EXPECT_ANY_THROW(session_->Open(bad));
    ASSERT_TRUE(Run("DateBox2.Value = Date(2024, 3, 4)\nresult = DateBox2.Value"));
    EXPECT_EQ(Global("result"), "3/4/2024");
}

} // namespace
} // namespace tavelo::host::testing
