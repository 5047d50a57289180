// The DateBox side of the calendar popup, driven by real input: the button, F4 and Shift+Down
// open the popup next to the control, the popup's answers come back into the fields, and the
// container hears Change exactly as often as the hand-off implies.
#include "FormFixture.h"

#include "calendar/frmMese.h"
#include "calendar/smodHOOK.h"
#include "frame/modControls.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

#include <functional>

namespace tavelo::datebox::testing {
namespace {

namespace mc = frame::modControls;

constexpr int Escape = 27, Enter = 13, Right = 39, Down = 40, F4 = 115;

class CalendarHandoff : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        calendar::RegisterCalendarForm();
        // Every caption handed either way, before the DateBox takes it over.
        ui::Label& label = *box->Controls()->lblValueChanged;
        label.OnChange = [this, &label, takeOver = label.OnChange] {
            captions.push_back(label.Caption());
            takeOver();
        };
    }
    void TearDown() override {
        mc::CalendarForm.reset();
        mc::CalendarTarget.reset();
        FormFixture::TearDown();
    }

    calendar::frmMese& Popup() { return dynamic_cast<calendar::frmMese&>(*mc::GetCalendarForm()); }
    ui::CommandButton& Button() { return box->Controls()->cmdSelezione; }
    ui::POINT ButtonPoint() { return harness.ScreenPointOf(Button(), 3, 3); }

    // What the popup saw while it was open.
    struct Seen {
        bool loaded = false;
        int month = 0, year = 0;
        double left = 0, top = 0, width = 0, height = 0;
    };
    // Each opening records what the popup shows, then feeds it the keys given.
    void WhileOpen(std::vector<int> keys) {
        harness.WhenIdle([this, keys] {
            calendar::frmMese& p = Popup();
            seen.loaded = p.IsLoaded();
            seen.month = p.ShownMonth();
            seen.year = p.ShownYear();
            seen.left = p.Left();
            seen.top = p.Top();
            seen.width = p.Width();
            seen.height = p.Height();
            for (int k : keys)
                ui::InjectKey(k);
        });
    }
    void OpenByButton(std::vector<int> keys) {
        WhileOpen(std::move(keys));
        harness.Advance(1000);
        harness.ClickOn(Button(), 3, 3);
    }
    void OpenByKey(int key, int shift, std::vector<int> keys) {
        WhileOpen(std::move(keys));
        Key(key, shift);
    }

    Seen seen;
    std::vector<std::string> captions;
};

TEST_F(CalendarHandoff, ButtonF4AndShiftedDownOpenThePopupOnTheDateShown) {
    box->setMinDate(Ymd(1990, 1, 1));
    box->setMaxDate(Ymd(2030, 12, 31));
    const std::vector<std::pair<const char*, std::function<void()>>> openers = {
        {"button", [&] { OpenByButton({Escape}); }},
        {"F4", [&] { OpenByKey(F4, 0, {Escape}); }},
        {"Shift+Down", [&] { OpenByKey(Down, 1, {Escape}); }},
        {"Ctrl+Down", [&] { OpenByKey(Down, 2, {Escape}); }},
        {"Alt+Down", [&] { OpenByKey(Down, 4, {Escape}); }},
        {"F4 without the button",
         [&] {
             box->setCalendarButton(false);
             Focus(1);
             OpenByKey(F4, 0, {Escape});
         }},
    };
    for (const auto& [how, open] : openers) {
        SCOPED_TRACE(how);
        box->setValue(Ymd(2004, 3, 5));
        Focus(1);
        events.clear();
        seen = {};
        captions.clear();
        open();
        EXPECT_TRUE(seen.loaded);
        // Handed over, drawn back unchanged, restored by Escape.
        EXPECT_EQ(captions, (std::vector<std::string>{"05/03/2004", "05/03/2004", "05/03/2004"}));
        EXPECT_EQ(seen.month, 3);
        EXPECT_EQ(seen.year, 2004);
        EXPECT_FALSE(Popup().IsLoaded());
        EXPECT_EQ(box->Value(), Ymd(2004, 3, 5));
        EXPECT_EQ(Count("Change"), 0);
    }
    // The look and limits handed over are those of this control.
    EXPECT_EQ(mc::CalendarFont->Name(), box->Host()->Font()->Name());
    EXPECT_EQ(mc::CalendarForeColor, box->Host()->ForeColor());
    EXPECT_EQ(mc::CalendarBackColor, box->Host()->BackColor());
    EXPECT_EQ(mc::CalendarFillColor, 0x8000000Fu);
    EXPECT_EQ(mc::CalendarHeadingColor, 0x80000008u);
    EXPECT_EQ(mc::CalendarDimColor, 0x8000000Fu);
    EXPECT_EQ(mc::CalendarMinDate, Ymd(1990, 1, 1));
    EXPECT_EQ(mc::CalendarMaxDate, Ymd(2030, 12, 31));
}

// The first drawing hands today to an empty control (one Change) and Escape hands the empty
// date back (a second); the control ends empty.
TEST_F(CalendarHandoff, EscapeOnAnEmptyControlLeavesItEmpty) {
    OpenByButton({Escape});
    EXPECT_EQ(captions, (std::vector<std::string>{"-1/-1/-1", "15/06/2024", "-1/-1/-1"}));
    EXPECT_EQ(seen.month, 6);
    EXPECT_EQ(seen.year, 2024);
    EXPECT_TRUE(box->Value().IsEmpty());
    EXPECT_EQ(Shown(), "__|/|__|/|____");
    EXPECT_EQ(Count("Change"), 2);
}

TEST_F(CalendarHandoff, PickingFillsTheDateAndLeavesTheTime) {
    struct Case {
        const char* name;
        std::optional<Date> start;
        std::vector<int> keys;
        const char* shown;
        int changes;
    } cases[] = {
        // Change during the hand-back and once more after closing.
        {"another day",
         Date(Ymd(2004, 3, 5).value() + 0.4375),
         {Right, Enter},
         "06|/|03|/|2004| |10|:|30",
         2},
        {"the day shown",
         Date(Ymd(2004, 3, 5).value() + 0.4375),
         {Enter},
         "05|/|03|/|2004| |10|:|30",
         0},
        // Empty: the first drawing already handed today over.
        {"today on an empty control", std::nullopt, {Enter}, "15|/|06|/|2024| |__|:|__", 2},
        {"another day on an empty control",
         std::nullopt,
         {Right, Enter},
         "16|/|06|/|2024| |__|:|__",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->setValue(Date{});
        Pattern("dd/mm/yyyy hh:nn");
        if (c.start) box->setValue(*c.start);
        events.clear();
        OpenByButton(c.keys);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Count("Change"), c.changes);
    }
}

// A date the popup's grid cannot reach is handed over as 1 February 100, and the control
// takes that date at once.
TEST_F(CalendarHandoff, DatesBeforeFebruary100OpenOnItsFirstDay) {
    box->setValue(Ymd(100, 1, 15));
    events.clear();
    OpenByButton({Escape});
    EXPECT_EQ(captions, (std::vector<std::string>{"01/02/0100", "01/02/0100", "01/02/100"}));
    EXPECT_EQ(box->Value(), Ymd(100, 2, 1));
    EXPECT_EQ(Count("Change"), 1);
}

TEST_F(CalendarHandoff, PopupSitsBelowOrAboveAndAlignsWithTheControl) {
    struct Case {
        const char* name;
        int formLeft, formTop; // twips
        bool rightAligned, above;
    } cases[] = {
        {"room everywhere", 0, 0, false, false},
        {"near the right edge", 13200, 0, true, false},
        {"near the bottom edge", 0, 10200, false, true},
        {"in the bottom right corner", 13200, 10200, true, true},
    };
    box->setValue(Ymd(2004, 3, 5));
    const double screenW = ui::ScreenWidthTwips(), screenH = ui::ScreenHeightTwips();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.Form().Move(c.formLeft, c.formTop);
        harness.Pump();
        ui::POINT pt{0, 0};
        ui::ClientToScreen(box->Host()->hWnd(), &pt);
        const double x = pt.x * 15.0, y = pt.y * 15.0;
        const double w = box->Host()->ScaleWidth(), h = box->Host()->ScaleHeight();
        OpenByButton({Escape});
        ASSERT_GT(seen.width, 0);
        // The rule chosen is the one the room asks for.
        EXPECT_EQ(screenW - seen.width / 3 < x + seen.width, c.rightAligned);
        EXPECT_EQ(screenH - seen.height / 3 < y + h + seen.height, c.above);
        EXPECT_EQ(seen.left, c.rightAligned ? x + w - seen.width : x);
        EXPECT_EQ(seen.top, c.above ? y - seen.height : y + h);
    }
}

// The popup keeps the size of the font it last drew with; a control with another font must
// still be placed with the size it is about to get.
TEST_F(CalendarHandoff, PlacementUsesTheSizeForThisControlsFont) {
    OpenByButton({Escape});
    const double smallWidth = seen.width;
    auto big = std::make_shared<platform::gdi::StdFont>(*box->Font());
    big->setSize(20);
    box->setFont(big);
    form.Form().Move(13200, 0);
    harness.Pump();
    ui::POINT pt{0, 0};
    ui::ClientToScreen(box->Host()->hWnd(), &pt);
    OpenByButton({Escape});
    EXPECT_GT(seen.width, smallWidth);
    EXPECT_EQ(seen.left, pt.x * 15.0 + box->Host()->ScaleWidth() - seen.width);
}

TEST_F(CalendarHandoff, ButtonTakesTheFocusWithoutTheDefaultLook) {
    const auto defaultBit = [&] { return ui::GetWindowLongA(Button().hWnd(), ui::GWL_STYLE) & 1; };
    Focus(1);
    // A press takes the keyboard focus away from every window; the release then opens.
    const ui::POINT p = ButtonPoint();
    harness.MouseDown(ui::vbLeftButton, p.x, p.y);
    EXPECT_EQ(ui::GetFocus(), ui::HWND{});
    EXPECT_EQ(Focused(), 0);
    EXPECT_EQ(defaultBit(), 0);
    WhileOpen({Escape});
    harness.MouseUp(ui::vbLeftButton, p.x, p.y);
    EXPECT_TRUE(seen.loaded);

    ASSERT_TRUE(Button().SetFocus());
    EXPECT_TRUE(Button().HasFocus());
    EXPECT_EQ(defaultBit(), 0);
}

// A press on the button while the popup is open closes the popup; its release reaches the
// button but ends no press of the button's own, so the popup stays closed.
TEST_F(CalendarHandoff, PressOnTheButtonWhileOpenClosesWithoutReopening) {
    box->setValue(Ymd(2004, 3, 5));
    events.clear();
    harness.WhenIdle([this] {
        const ui::POINT p = ButtonPoint();
        ui::InjectMouseDown(ui::vbLeftButton, p.x, p.y);
        ui::InjectMouseUp(ui::vbLeftButton, p.x, p.y);
    });
    harness.Advance(1000);
    harness.ClickOn(Button(), 3, 3); // a second opening would find no idle step and fail
    EXPECT_FALSE(Popup().IsLoaded());
    EXPECT_EQ(box->Value(), Ymd(2004, 3, 5));
    EXPECT_EQ(Count("Change"), 0);
    // The next ordinary click opens it again.
    OpenByButton({Escape});
    EXPECT_TRUE(seen.loaded);
}

TEST_F(CalendarHandoff, ReopeningManyTimesReusesOnePopupAndLeavesNoHook) {
    box->setValue(Ymd(2004, 3, 5));
    const auto* first = &Popup();
    Focus(1);
    for (int i = 0; i < 40; ++i) {
        seen = {};
        if (i % 2)
            OpenByButton({Escape});
        else
            OpenByKey(F4, 0, {Right, Enter});
        ASSERT_TRUE(seen.loaded) << i;
        EXPECT_EQ(&Popup(), first);
        EXPECT_EQ(calendar::smodHOOK::m_PrevWndProc, 0) << i;
        EXPECT_FALSE(Popup().IsLoaded());
        if (i % 2) Focus(1);
    }
    // Twenty picks, each one day on.
    EXPECT_EQ(box->Value(), Ymd(2004, 3, 25));
}

} // namespace
} // namespace tavelo::datebox::testing
