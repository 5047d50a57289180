// A DateBox sited on a container form in the headless window system, driven by real key and
// mouse input: event order, the look of the fields in the font actually used, persistence.
#include "FormFixture.h"

#include "frame/ClassFactories.h"
#include "frame/TypeLibrary.h"
#include "platform/com/StdObjects.h"
#include "platform/gdi/SysColors.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <unistd.h>

namespace tavelo::datebox::testing {
namespace {

namespace persist = platform::persist;

// Expected positions are sums of widths rounded one by one, as in 2 * day + slash, and not one
// rounded total. std::lround takes halves away from zero, so 2.5 becomes 3.
long Nearest(double x) {
    return std::lround(x);
}

using DateBoxOnForm = FormFixture;

// Drives the fields through real input after one click. Each digit goes to the field that has the
// focus, and a full field passes the focus on, so eight keys fill day, month and year without Tab.
TEST_F(DateBoxOnForm, TypedDigitsFillTheFieldsWithEventsInOrder) {
    harness.ClickOn(Box(1), 2, 2);
    EXPECT_TRUE(Box(1).HasFocus());
    EXPECT_EQ(Box(1).SelLength(), 2); // the click selects the whole field
    events.clear();
    harness.Key('3');
    // The order matters to a container: Change is raised before KeyDown, so the field has already
    // changed when the key is reported. 51 is both the key code and the character code of '3'.
    EXPECT_EQ(events,
              (std::vector<std::string>{"Change", "KeyDown 51 0", "KeyPress 51", "KeyUp 51 0"}));
    EXPECT_EQ(Box(1).Text(), "3_");
    EXPECT_EQ(Box(1).SelStart(), 1); // the selected character is the overwrite cursor
    EXPECT_EQ(Box(1).SelLength(), 1);
    EXPECT_TRUE(Box(1).CaretHidden());

    // With the '3' already typed, the keys spell 31, 02 and 2004. February 2004 has 29 days, so
    // the day is pulled back from 31 to 29 and the date stays valid. One digit comes from the
    // numeric pad to show that both key ranges are accepted.
    for (int key : {int{'1'}, int{'0'}, int{'2'}, ui::VK_NUMPAD0 + 2, int{'0'}, int{'0'}, int{'4'}})
        harness.Key(key);
    EXPECT_EQ(Shown(), "29|/|02|/|2004");
    EXPECT_TRUE(Box(1).HasFocus()); // the year's last digit wrapped to the first field
    // The C++ getter and the property read by name through the container must agree on the same
    // date.
    EXPECT_EQ(box->Value().value(), Ymd(2004, 2, 29).value());
    EXPECT_EQ(sited->Get("Value").ToDate().value(), Ymd(2004, 2, 29).value());
}

// A container may drop a control while that control is still raising an event. The control must
// then finish the call without touching freed state, and nothing may keep it alive afterwards.
TEST_F(DateBoxOnForm, ContainerMayRemoveTheControlFromItsEvents) {
    for (const char* event : {"Change", "KeyDown", "KeyPress", "MouseUp"}) {
        // Box() works on whatever box points to, so from here the clicks go to this round's new
        // control and not to the one the fixture placed.
        box = DateBox::Create();
        auto& placed = form.AddControl(box, "Tavelo.DateBox", std::string("Gone") + event, 150, 900,
                                       1800, 330);
        const std::string trigger = event;
        form.OnEvent([&](control::SitedControl& c, const com::FuncInfo& e, std::span<Variant>) {
            // Only the address of placed is compared, which stays valid as a comparison after the
            // removal. The lookup at the end of the round goes by name for the same reason.
            if (e.name == trigger && &c == &placed) form.RemoveControl(c);
        });
        harness.Advance(1000);
        harness.ClickOn(Box(1), 2, 2);
        // The weak pointer must be taken before box lets go, because it is the only way left to
        // see whether the object has died.
        std::weak_ptr<DateBox> weak = box;
        box.reset(); // only the form holds the control now
        // With MouseUp the click has already removed the control, and these keys find it gone.
        // With the other triggers the removal happens inside this key: on Change, for example,
        // KeyDown and KeyPress are still to come. The Up key then arrives after the control has
        // left.
        harness.Key('3');
        harness.Key(ui::VK_UP);
        EXPECT_TRUE(weak.expired()) << event;
        EXPECT_EQ(form.Find(std::string("Gone") + event), nullptr) << event;
    }
}

TEST_F(DateBoxOnForm, StepsTodayAndLockedThroughKeys) {
    harness.ClickOn(Box(1), 2, 2);
    // Up on an empty day gives 02, not 01, and leaves the other fields empty. F5 then fills in the
    // whole date of the test clock, and Page Up adds ten to the focused day, from 15 to 25.
    harness.Key(ui::VK_UP);
    EXPECT_EQ(Shown(), "02|/|__|/|____");
    harness.Key(ui::VK_F5);
    EXPECT_EQ(Shown(), "15|/|06|/|2024");
    harness.Key(ui::VK_PRIOR);
    EXPECT_EQ(Shown(), "25|/|06|/|2024");
    box->setLocked(true);
    events.clear();
    harness.Key('7');
    harness.Key(ui::VK_DELETE);
    EXPECT_EQ(Shown(), "25|/|06|/|2024");
    // rfind with position 0 matches only at the start, so 0 means the entry begins with KeyDown.
    // Only KeyDown is ruled out while locked; other events may still be heard.
    for (const auto& e : events)
        EXPECT_NE(e.rfind("KeyDown", 0), 0u) << e;
}

TEST_F(DateBoxOnForm, FieldsSitEdgeToEdgeInTheFontUsed) {
    control::UserControl& uc = *box->Host();
    // The expected widths are measured on the control's own surface, so the test holds for
    // whichever font the platform really picks.
    const long day = Nearest(uc.TextWidth("00"));
    const long slash = Nearest(uc.TextWidth("/"));
    const long year = Nearest(uc.TextWidth("0000"));
    // With zero widths the edge checks below would pass even if all fields lay on top of each
    // other.
    ASSERT_GT(day, 0);
    EXPECT_EQ(Box(1).Left(), 0);
    EXPECT_EQ(Box(1).Width(), day);
    EXPECT_EQ(Separator(1).Left(), day);
    EXPECT_EQ(Box(2).Left(), day + slash);
    EXPECT_EQ(Separator(2).Left(), 2 * day + slash);
    EXPECT_EQ(Box(3).Left(), 2 * day + 2 * slash);
    EXPECT_EQ(Box(3).Width(), year);
    // The fields end at 2 * day + 2 * slash + year, and TextWidth reports 240 more than that. Code
    // that places something by TextWidth must not take it for the last field's right edge.
    EXPECT_EQ(box->TextWidth(), 2 * day + 2 * slash + year + 240);
    EXPECT_EQ(box->TextHeight(), Nearest(uc.TextHeight("0")));
    // The division drops the remainder, so an odd spare height puts the extra unit below the text:
    // of 105 spare, 52 go above and 53 below.
    EXPECT_EQ(box->TextTop(), (Nearest(uc.ScaleHeight()) - box->TextHeight()) / 2);
    EXPECT_EQ(Box(2).Top(), box->TextTop());
    EXPECT_EQ(Box(2).Height(), box->TextHeight());

    ui::CommandButton& button = box->Controls()->cmdSelezione;
    // Marlett is a symbol font in which the letter u is drawn as a down arrow, so caption and font
    // only make sense together.
    EXPECT_EQ(button.Caption(), "u");
    EXPECT_EQ(button.Font().Name(), "Marlett");
    EXPECT_EQ(button.Left() + button.Width(), uc.ScaleWidth());
    EXPECT_EQ(button.Height(), Nearest(uc.ScaleHeight()));
    EXPECT_EQ(button.Font().Size(), 9); // 330 twips high

    // Right alignment puts the last field against the button.
    box->setAlignment(1);
    EXPECT_EQ(Box(3).Left() + Box(3).Width(), button.Left());
}

TEST_F(DateBoxOnForm, LookPropertiesReachTheirElements) {
    control::UserControl& uc = *box->Host();
    // Read before any change, because the back colour goes to the boxes and the surface but must
    // leave the separators as they were.
    const auto labelBack = Separator(1).BackColor();
    box->setBackColor(0x00112233u);
    EXPECT_EQ(Box(0).BackColor(), 0x00112233u);
    EXPECT_EQ(Box(3).BackColor(), 0x00112233u);
    EXPECT_EQ(uc.BackColor(), 0x00112233u);
    EXPECT_EQ(Separator(1).BackColor(), labelBack);
    box->setAppearance(0); // changing the appearance keeps the colour
    EXPECT_EQ(box->Appearance(), 0);
    EXPECT_EQ(box->BackColor(), 0x00112233u);

    // The fore colour is split the other way: boxes and separators take it, the template separator
    // at index 0 included, while the surface keeps its own.
    box->setForeColor(0x000000FFu);
    EXPECT_EQ(Box(2).ForeColor(), 0x000000FFu);
    EXPECT_EQ(Separator(0).ForeColor(), 0x000000FFu);
    EXPECT_EQ(Separator(2).ForeColor(), 0x000000FFu);
    EXPECT_EQ(uc.ForeColor(), 0x80000008u); // the popup's day colour stays

    box->setEnabled(false);
    EXPECT_FALSE(Box(0).Enabled());
    EXPECT_FALSE(Box(1).Enabled());
    EXPECT_FALSE(Separator(2).Enabled());
    EXPECT_FALSE(box->Controls()->cmdSelezione.Enabled());
    EXPECT_FALSE(uc.Enabled());
    // Labels made later copy the template, which kept its state.
    box->setDateFormat("dd/mm/yyyy hh:nn");
    // The longer pattern needs five boxes and four separators. Disabling reached Box(0) but not
    // Separator(0), so the new Separator(4) comes up enabled while the new Box(5) comes up
    // disabled.
    EXPECT_TRUE(Separator(0).Enabled());
    EXPECT_TRUE(Separator(4).Enabled());
    EXPECT_FALSE(Box(5).Enabled());

    auto font = std::make_shared<platform::gdi::StdFont>("DejaVu Serif", 14);
    box->setFont(font);
    EXPECT_EQ(Box(1).Font().Name(), "DejaVu Serif");
    EXPECT_EQ(Separator(1).Font().Size(), 14);
    EXPECT_EQ(Box(1).Width(), Nearest(uc.TextWidth("00")));
    EXPECT_EQ(box->TextHeight(), Nearest(uc.TextHeight("0")));
    // One entry for each property set, in the order of the calls. Changing the appearance reports
    // only itself and adds no second BackColor.
    EXPECT_EQ(changed, (std::vector<std::string>{"BackColor", "Appearance", "ForeColor", "Enabled",
                                                 "DateFormat", "Font"}));
}

TEST_F(DateBoxOnForm, TheSurfaceAroundTheFieldsShowsTheBackColor) {
    const ui::Window& surface = box->Host()->Window();
    // Between the year box and the button, and in the strip above the first box.
    const int gapX = static_cast<int>((Box(3).Left() + Box(3).Width()) / 15) + 3;
    // Both guards keep the sampled pixels off other elements. At 15 twips to the pixel, the first
    // puts the gap column left of the button and the second leaves the whole of pixel row 0 above
    // the boxes.
    ASSERT_LT(gapX * 15, box->Controls()->cmdSelezione.Left());
    ASSERT_GT(box->TextTop(), 15);
    auto shown = [&](int x, int y) {
        const ui::POINT p = harness.ScreenPointOf(surface, x, y);
        return static_cast<std::uint32_t>(harness.ScreenPixel(p.x, p.y));
    };
    harness.Pump();
    // The high bit marks a system colour index, here 5, the window background. It has to be
    // resolved to a plain colour before it can equal a screen pixel.
    const std::uint32_t window = platform::gdi::ResolveColor(0x80000005u);
    EXPECT_EQ(shown(gapX, 8), window);
    EXPECT_EQ(shown(2, 0), window);
    box->setBackColor(0x00336699u);
    harness.Pump();
    EXPECT_EQ(shown(gapX, 8), 0x00336699u);
    EXPECT_EQ(shown(2, 0), 0x00336699u);
}

// Goes through the class factory and then by property name only, as a container that knows nothing
// of the C++ class would.
TEST_F(DateBoxOnForm, TheLibraryMakesDateBoxesThroughItsFactory) {
    com::ClassFactory* factory = frame::FindClassFactory(frame::CLSID_DateBox);
    ASSERT_NE(factory, nullptr);
    com::DispatchPtr object = factory->CreateInstance();
    EXPECT_TRUE(com::TypeOf(*object, frame::ClassInfo("DateBox")));
    EXPECT_NE(control::HostOf(*object), nullptr);
    auto& placed = form.AddControl(object, "Tavelo.DateBox", "DateBox2", 150, 600, 1800, 330);
    placed.Set("DateFormat", Variant("hh:nn"));
    // A date counts days, so 0.75 is 18:00 on day zero. It must come back unchanged although the
    // pattern has no day, month or year field.
    placed.Set("Value", Variant(0.75));
    EXPECT_EQ(placed.Get("Value").ToDouble(), 0.75);
    EXPECT_EQ(placed.Get("TextLeft").ToLong(), 0);
}

TEST_F(DateBoxOnForm, MouseOnASeparatorReportsSurfaceCoordinates) {
    harness.ClickOn(Separator(1), 1, 2);
    // The click at pixel (1, 2) inside the separator is reported as the separator's own position
    // plus 15 and 30 twips. The expected coordinates are cast to float so that their text is
    // formed from single precision values. The search accepts the entry anywhere in the list.
    ASSERT_NE(std::find(events.begin(), events.end(),
                        "MouseDown 1 0 " +
                            Variant(static_cast<float>(Separator(1).Left() + 15)).ToString() + " " +
                            Variant(static_cast<float>(Separator(1).Top() + 30)).ToString()),
              events.end());
}

TEST_F(DateBoxOnForm, DefaultsWriteNothingAndMaxDateIsLoweredOnLoad) {
    persist::FormRecord saved = form.Save();
    ASSERT_EQ(saved.controls.size(), 1u);
    EXPECT_EQ(saved.controls[0].properties.Size(), 0u);

    control::Container again("Form2");
    Watch(again);
    CreatesDateBoxes(again);
    again.Load(saved);
    auto& loaded = *again.Controls()[0];
    EXPECT_EQ(loaded.Get("MaxDate").ToDate().value(), Ymd(9980, 12, 31).value());
    // Nothing was stored, yet the load reports MaxDate, because the limit it ends with is not the
    // one the control started from. A form that stores its own MaxDate within range loads without
    // this entry.
    EXPECT_EQ(changed, (std::vector<std::string>{"MaxDate"}));
    EXPECT_EQ(loaded.Get("DateFormat").ToString(), "dd/mm/yyyy");
    EXPECT_TRUE(loaded.Get("ValueDB").IsNull());
    EXPECT_TRUE(Count("Change") == 0);
}

// The values set here are ones that get written, since a property at its default leaves no entry
// in the bag. Value lies between the two limits, so no limit alters it on the way.
TEST_F(DateBoxOnForm, EveryPersistedPropertyRoundTrips) {
    sited->Set("Appearance", Variant(std::int32_t{0}));
    sited->Set("BackColor", Variant(std::int32_t{0x00336699}));
    sited->Set("BorderStyle", Variant(std::int32_t{0}));
    sited->Set("ForeColor", Variant(std::int32_t{0x000000FF}));
    sited->Set("Enabled", Variant(false));
    auto font = std::make_shared<platform::gdi::StdFont>("Arial", 12, true);
    sited->Set("Font", com::FontVariant(font));
    sited->Set("Locked", Variant(true));
    sited->Set("MinDate", Variant(Ymd(2000, 1, 1)));
    sited->Set("MaxDate", Variant(Ymd(2030, 12, 31)));
    sited->Set("Value", Variant(Ymd(2004, 3, 5)));
    sited->Set("DateFormat", Variant("dd mmm yyyy"));
    sited->Set("SmallChange", Variant(std::int32_t{2}));
    sited->Set("LargeChange", Variant(std::int32_t{5}));
    sited->Set("Nullable", Variant(false));
    sited->Set("Alignment", Variant(std::int32_t{2}));
    sited->Set("CalendarButton", Variant(false));
    persist::FormRecord saved = form.Save();
    const auto& bag = saved.controls.at(0).properties;
    std::vector<std::string> names;
    for (const auto& e : bag.Entries())
        names.push_back(e.name);
    // The order is the one the control writes in, not the one the test set them in: MinDate and
    // MaxDate were set before Value but are stored last.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Appearance", "BackColor", "BorderStyle", "ForeColor", "Enabled", "Font",
                         "Locked", "Value", "DateFormat", "SmallChange", "LargeChange", "Nullable",
                         "Alignment", "CalendarButton", "MinDate", "MaxDate"}));

    control::Container again("Form2");
    Watch(again);
    CreatesDateBoxes(again);
    // The Set calls above were recorded in the same list, so it is emptied to leave only what the
    // load reports.
    changed.clear();
    again.Load(saved);
    EXPECT_TRUE(changed.empty()) << ::testing::PrintToString(changed);
    // Saving the loaded form again must give an equal bag, which covers every stored property
    // without naming each one.
    EXPECT_EQ(again.Save().controls.at(0).properties, bag);
    auto& loaded = *again.Controls()[0];
    EXPECT_EQ(loaded.Get("BackColor").ToLong(), 0x00336699);
    EXPECT_EQ(com::FontOf(loaded.Get("Font"))->Name(), "Arial");
    EXPECT_FALSE(loaded.Get("Enabled").ToBoolean());
    EXPECT_EQ(loaded.Get("Value").ToDate().value(), Ymd(2004, 3, 5).value());
}

TEST_F(DateBoxOnForm, SavingStoresTheStoredValueNotTheTypedFields) {
    Focus(1);
    Type("05032004");
    // The order of these checks is essential. Typing alone leaves the stored value untouched, so
    // the first save has no Value; the read in the next check stores the date, and only then does
    // the second save contain it.
    EXPECT_FALSE(form.Save().controls.at(0).properties.Contains("Value"));
    EXPECT_EQ(box->Value().value(), Ymd(2004, 3, 5).value()); // a read stores what it computes
    EXPECT_EQ(
        form.Save().controls.at(0).properties.ReadProperty("Value", Variant()).ToDate().value(),
        Ymd(2004, 3, 5).value());
}

TEST_F(DateBoxOnForm, LockedSurvivesSavingAndLoading) {
    sited->Set("Locked", Variant(true));
    persist::FormRecord saved = form.Save();
    control::Container again("Form2");
    Watch(again);
    CreatesDateBoxes(again);
    again.Show();
    again.Load(saved);
    auto loaded = std::dynamic_pointer_cast<DateBox>(again.Controls()[0]->ObjectPtr());
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->Locked());
    // The lock has to reach the inner text boxes as well as the property, since they are what the
    // keys arrive at.
    ui::TextBox& day = loaded->Controls()->txtData(1);
    EXPECT_TRUE(day.Locked());
    harness.ClickOn(day, 2, 2);
    events.clear();
    harness.Key('4');
    harness.Key(ui::VK_UP);
    // Still empty, so neither the typed digit nor the Up step got through.
    EXPECT_EQ(day.Text(), "__");
    for (const auto& e : events)
        EXPECT_NE(e.rfind("KeyDown", 0), 0u) << e;
}

TEST_F(DateBoxOnForm, StoredValueOutsideItsLimitsIsPulledIn) {
    persist::FormRecord saved = form.Save();
    auto& bag = saved.controls.at(0).properties;
    // Writing into the saved record bypasses the control's setters, which is how a Value below
    // MinDate can reach a load at all.
    bag.Put("Value", Variant(Ymd(1990, 1, 1)));
    bag.Put("MinDate", Variant(Ymd(2000, 1, 1)));
    control::Container again("Form2");
    Watch(again);
    CreatesDateBoxes(again);
    again.Load(saved);
    EXPECT_EQ(again.Controls()[0]->Get("Value").ToDate().value(), Ymd(2000, 1, 1).value());
    // MaxDate is reported for its lowered default, then Value for the move from 1990 to the
    // minimum of 2000.
    EXPECT_EQ(changed, (std::vector<std::string>{"MaxDate", "Value"}));
}

TEST_F(DateBoxOnForm, BadlyTypedStoredPropertyNamesItself) {
    persist::FormRecord saved = form.Save();
    saved.controls.at(0).properties.Put("SmallChange", Variant("many"));
    control::Container again("Form2");
    CreatesDateBoxes(again);
    try {
        again.Load(saved);
        FAIL() << "loaded a text as SmallChange";
    } catch (const std::exception& e) {
        // The message must carry the property name, so that whoever loads the form can find the
        // bad entry.
        EXPECT_NE(std::string(e.what()).find("SmallChange"), std::string::npos) << e.what();
    }
}

// A pattern of `pairs` day fields, each followed by a separator: 2 × pairs records.
std::string FieldPairs(std::size_t pairs) {
    std::string p;
    for (std::size_t i = 0; i < pairs; ++i)
        p += "d/";
    return p;
}

// Gives the number of the runtime error the call raised, or 0 if it returned normally. Exceptions
// of other types pass through and fail the test.
int ErrorNumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const automation::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// Every record is a constituent control: a pattern of more than MaxFormatFields records is
// refused with error 380 and changes nothing, from a script and from a stored form alike.
TEST_F(DateBoxOnForm, APatternOfTooManyFieldsIsRefused) {
    // Each pair makes two records, so this pattern sits exactly on the limit and the extra "d" is
    // the first one over it. The longest allowed pattern must still be accepted further down.
    const std::string most = FieldPairs(MaxFormatFields / 2);
    const std::string tooMany = most + "d";
    EXPECT_EQ(ErrorNumberOf([&] { sited->Set("DateFormat", Variant(tooMany)); }), 380);
    EXPECT_EQ(sited->Get("DateFormat").ToString(), "dd/mm/yyyy");
    // The refusal must leave the five records of dd/mm/yyyy, three fields and two separators, and
    // the boxes numbered up to 3.
    EXPECT_EQ(box->Fields().size(), 5u);
    EXPECT_EQ(box->Controls()->txtData.UBound(), 3);
    changed.clear();
    sited->Set("DateFormat", Variant(most));
    EXPECT_EQ(box->Fields().size(), MaxFormatFields);
    EXPECT_EQ(changed, (std::vector<std::string>{"DateFormat"}));

    // One stored pattern is a single record too long, the other has 20000 letters.
    for (const std::string& stored : {tooMany, FieldPairs(10000)}) {
        SCOPED_TRACE(stored.size());
        persist::FormRecord saved = form.Save();
        saved.controls.at(0).properties.Put("DateFormat", Variant(stored));
        // The process id in the name keeps test runs at the same time from sharing a file.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() /
            ("tavelo-datebox-pattern-" + std::to_string(::getpid()) + ".frm");
        persist::WriteFormFile(file, saved);
        control::Container again("Form2");
        CreatesDateBoxes(again);
        // Placed before the load so that a failed load can be seen to leave the existing controls
        // alone.
        again.AddControl(DateBox::Create(), "Tavelo.DateBox", "Kept");
        try {
            again.LoadFile(file);
            // ADD_FAILURE records the failure and carries on, so the temporary file is still
            // removed; FAIL would return from the test here.
            ADD_FAILURE() << "loaded a pattern of " << stored.size() << " letters";
        } catch (const automation::RuntimeError& e) {
            EXPECT_EQ(e.number(), 380);
            EXPECT_NE(std::string(e.what()).find("DateFormat"), std::string::npos) << e.what();
        }
        std::filesystem::remove(file);
        ASSERT_EQ(again.Controls().size(), 1u); // the form as it was
        EXPECT_EQ(again.Controls()[0]->Name(), "Kept");
    }
}

// A stored date that is no valid date loads as the property's default, readable again,
// and the load reports the property it replaced.
TEST_F(DateBoxOnForm, AnInvalidStoredDateLoadsAsItsDefault) {
    const double inf = std::numeric_limits<double>::infinity();
    // The number -657434 is 1 January 100, the earliest valid date, so -657435 is one day too
    // early, and 3e6 lies past the end of 9999. NaN needs its own rows because it compares false
    // with both limits, so a test for "below or above" would let it through.
    const struct {
        const char* property;
        double stored;
        double loaded;
    } cases[] = {
        {"MinDate", inf, -657434},
        {"MinDate", -inf, -657434},
        {"MinDate", 1e300, -657434},
        {"MinDate", std::nan(""), -657434},
        {"MaxDate", inf, Ymd(9980, 12, 31).value()},
        {"MaxDate", -1e300, Ymd(9980, 12, 31).value()},
        {"MaxDate", 3e6, Ymd(9980, 12, 31).value()},
        {"Value", inf, 0},
        {"Value", -1e300, 0},
        {"Value", std::nan(""), 0},
        {"Value", -657435, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.stored));
        persist::FormRecord saved = form.Save();
        saved.controls.at(0).properties.Put(c.property, Variant(automation::Date(c.stored)));
        control::Container again("Form2");
        Watch(again);
        CreatesDateBoxes(again);
        again.Show();
        changed.clear();
        again.Load(saved);
        auto& loaded = *again.Controls()[0];
        // All three are read, whichever was damaged, because the dates limit each other and one
        // bad value could make another unreadable.
        for (const char* name : {"Value", "MinDate", "MaxDate"})
            EXPECT_EQ(ErrorNumberOf([&] { loaded.Get(name); }), 0) << name;
        EXPECT_EQ(loaded.Get(c.property).ToDate().value(), c.loaded);
        // Searched for rather than compared as a whole list, since the lowered MaxDate default may
        // be reported in the same load.
        EXPECT_NE(std::find(changed.begin(), changed.end(), c.property), changed.end())
            << ::testing::PrintToString(changed);
        // The control still takes keys.
        auto dateBox = std::dynamic_pointer_cast<DateBox>(loaded.ObjectPtr());
        harness.ClickOn(dateBox->Controls()->txtData(1), 2, 2);
        harness.Key('0');
        harness.Key('5');
        EXPECT_EQ(dateBox->Controls()->txtData(1).Text(), "05");
    }
}

} // namespace
} // namespace tavelo::datebox::testing
