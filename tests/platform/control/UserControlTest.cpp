/*
 * Drives the host surface of a probe control and reads the outcome back from composed window
 * pixels, from measurements or from the log of event names that the probe keeps. The fixture sites
 * one probe on a shown form, so its tests start from a live window and clear the log before a step
 * whose events they check. Drawing calls take the current scale mode's units, while pixel reads
 * use window coordinates, which include the border. A small property page then edits probes by
 * property name, and the last test runs a probe with no container at all.
 */
#include "Probe.h"

#include "platform/control/Container.h"
#include "platform/control/PropertyPage.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

using namespace tavelo::platform;
using automation::Variant;

namespace {

class SurfaceFixture : public ::testing::Test {
  protected:
    // The creator must be set before AddControl, which needs it to make the object. Tests begin
    // after Show, with the control's window in place.
    void SetUp() override {
        ui::ResetWindowSystem();
        form = std::make_unique<control::Container>();
        // The creator ignores the class name it is given, so whatever is added to this form is a
        // Probe. The static_casts to Probe rely on that.
        form->SetObjectCreator([](std::string_view) { return std::make_shared<probe::Probe>(); });
        site = &form->AddControl("Probe.Probe", "P", 0, 0, 1500, 900); // 100 x 60 pixels
        p = &static_cast<probe::Probe&>(site->Object());
        form->Show();
    }
    // UpdateWindows runs first so that pending painting is in the window before it is read. With a
    // border on, client point (0, 0) is not window point (0, 0).
    std::int32_t Pixel(int x, int y) { // window coordinates, after composition
        ui::UpdateWindows();
        return ui::WindowPixel(p->UserControl.hWnd(), x, y);
    }
    std::unique_ptr<control::Container> form;
    // Neither pointer owns anything: both refer to what form holds and are valid only while it
    // lives. A test may add a second control and go on using site.
    control::SitedControl* site = nullptr;
    probe::Probe* p = nullptr;
};

// Red sits in the low byte and blue in the high one, the reverse of the usual RRGGBB notation.
constexpr std::int32_t kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

} // namespace

TEST_F(SurfaceFixture, AppearanceResetsBackColorAndBorderStyleRaisesResize) {
    auto& uc = p->UserControl;
    // A colour of the control's own goes in first, to show that changing the appearance overwrites
    // it with that appearance's default.
    uc.setBackColor(0x00FF00);
    uc.setAppearance(0);
    EXPECT_EQ(uc.BackColor(), 0x80000005u);
    uc.setAppearance(1);
    EXPECT_EQ(uc.BackColor(), 0x8000000Fu);

    // Siting, showing and the setters above may have logged events; clearing leaves only what the
    // border change raises.
    p->log.clear();
    EXPECT_EQ(uc.ScaleWidth(), 1500);
    uc.setBorderStyle(1);
    EXPECT_EQ(p->log, std::vector<std::string>{"Resize"});
    EXPECT_EQ(uc.ScaleWidth(), 1500 - 4 * 15); // a 3D border takes two pixels each side
    uc.setBorderStyle(1);                      // no change, no Resize
    EXPECT_EQ(p->log.size(), 1u);
    uc.setScaleMode(control::ScaleModeKind::Pixels);
    // The 1440 twips left inside the border are 96 pixels at 15 twips each; the height goes from
    // 900 to 840 twips, which is 56 pixels.
    EXPECT_EQ(uc.ScaleWidth(), 96);
    EXPECT_EQ(uc.ScaleHeight(), 56);
}

TEST_F(SurfaceFixture, LinesLeaveOutTheirEndPointAndBoxesIncludeBothCorners) {
    auto& uc = p->UserControl;
    // With AutoRedraw on, the drawing is retained, which the Refresh check further down depends
    // on.
    uc.setAutoRedraw(true);
    uc.setBackColor(kWhite);
    uc.setScaleMode(control::ScaleModeKind::Pixels);
    uc.Cls();
    uc.Line(10, 5, 20, 5, kRed);
    uc.Box(30, 10, 40, 20, kBlue);
    uc.Box(50, 10, 52, 12, kRed, true);
    struct Case {
        int x, y;
        std::int32_t colour;
    } cases[] = {
        {10, 5, kRed},    {19, 5, kRed},    {20, 5, kWhite},  {9, 5, kWhite},  // end point excluded
        {30, 10, kBlue},  {40, 20, kBlue},  {40, 10, kBlue},  {30, 20, kBlue}, // both corners
        {35, 15, kWhite}, {41, 20, kWhite},                                    // outline only
        {50, 10, kRed},   {52, 12, kRed},   {53, 12, kWhite},                  // filled, corners in
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    // Twips convert at 15 per pixel.
    uc.setScaleMode(control::ScaleModeKind::Twips);
    // At 15 twips to the pixel this runs from x = 0 to x = 20 on row 40. The end point is left out
    // here too, so 19 is the last blue pixel.
    uc.Line(0, 600, 300, 600, kBlue);
    EXPECT_EQ(Pixel(19, 40), kBlue);
    EXPECT_EQ(Pixel(20, 40), kWhite);
    // Retained: a repaint keeps the drawing.
    uc.Refresh();
    EXPECT_EQ(Pixel(10, 5), kRed);
    // Cls wipes the retained drawing as well, so the red line does not come back with the next
    // composition.
    uc.Cls();
    EXPECT_EQ(Pixel(10, 5), kWhite);
}

TEST_F(SurfaceFixture, DrawingFollowsTheClientAreaWhenTheBorderChanges) {
    auto& uc = p->UserControl;
    uc.setAutoRedraw(true);
    uc.setScaleMode(control::ScaleModeKind::Pixels);
    uc.setBackColor(kWhite);
    uc.setBorderStyle(1);
    uc.Cls();
    // One pixel long, because the end point (1, 0) is excluded. Client (0, 0) lies at window (2,
    // 2) while the border is on.
    uc.Line(0, 0, 1, 0, kRed); // inside the 2-pixel 3-D border
    EXPECT_EQ(Pixel(2, 2), kRed);
    uc.setBorderStyle(0);
    uc.Cls();
    uc.Line(0, 0, 1, 0, kBlue); // the client area now starts at the window's corner
    EXPECT_EQ(Pixel(0, 0), kBlue);
    // The red pixel drawn under the old border stood here; white shows that nothing of it is left
    // after the border change and Cls.
    EXPECT_EQ(Pixel(2, 2), kWhite);
}

TEST_F(SurfaceFixture, TheDrawingContextCarriesTheSurfaceFontAndColours) {
    auto& uc = p->UserControl;
    uc.setAutoRedraw(true);
    uc.setBackColor(kWhite);
    // This handle is kept while colours and fonts change below, to show that the context already
    // handed out follows the surface.
    gdi::HDC dc = uc.hDC();
    EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_FONT), gdi::HGDIOBJ(uc.Font()->Handle()));
    // ForeColor may hold a system colour, whereas the context reports a plain RGB value, so it is
    // resolved before comparing.
    EXPECT_EQ(gdi::GetTextColor(dc), gdi::ResolveColor(uc.ForeColor()));
    EXPECT_EQ(gdi::GetBkMode(dc), gdi::TRANSPARENT);

    // Counts the pixels of the text's box that are in a colour, after drawing "HH".
    auto drawAndCount = [&](std::int32_t colour) {
        // Without Cls, text from an earlier call would be counted too.
        uc.Cls();
        gdi::RECT r{0, 0, 100, 60};
        gdi::DrawTextExA(uc.hDC(), "HH", -1, &r, gdi::DT_LEFT | gdi::DT_TOP, nullptr);
        int n = 0;
        // Only exact matches count, so blended pixels at the letter edges are left out. The scan
        // covers the top left 60 x 30 pixels, where \"HH\" starts.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x)
                n += Pixel(x, y) == colour;
        return n;
    };
    uc.setForeColor(kRed);
    EXPECT_EQ(gdi::GetTextColor(dc), static_cast<gdi::COLORREF>(kRed));
    EXPECT_GT(drawAndCount(kRed), 0); // the stems are solid ForeColor

    // A new font object, or a change to the one in use, reaches the context handed out.
    auto big = std::make_shared<gdi::StdFont>();
    big->setSize(24);
    uc.setFont(big);
    EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_FONT), gdi::HGDIOBJ(big->Handle()));
    // This changes the font in place, without going through setFont, so the surface has to pick it
    // up from the font itself. Handle() is asked again because the change may give the font
    // another handle.
    big->setBold(true);
    EXPECT_EQ(gdi::GetCurrentObject(uc.hDC(), gdi::OBJ_FONT), gdi::HGDIOBJ(big->Handle()));

    // Transparent text leaves what lies under it; opaque text fills its cell in BackColor.
    auto blueUnderText = [&] {
        uc.Cls();
        // Box takes scale units. In twips, a 60 by 40 box would cover only about 4 by 2 pixels,
        // too little to lie under the text.
        uc.setScaleMode(control::ScaleModeKind::Pixels);
        uc.Box(0, 0, 60, 40, kBlue, true);
        gdi::RECT r{0, 0, 100, 60};
        gdi::DrawTextExA(uc.hDC(), "HH", -1, &r, gdi::DT_LEFT | gdi::DT_TOP, nullptr);
        int n = 0;
        // The 15 x 15 corner has to lie wholly inside the first letter's cell at size 24. Opaque
        // text then hides every blue pixel in it, which is why the second call can expect exactly
        // 0.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x)
                n += Pixel(x, y) == kBlue;
        return n;
    };
    EXPECT_GT(blueUnderText(), 0);
    uc.setFontTransparent(false);
    EXPECT_EQ(gdi::GetBkMode(dc), gdi::OPAQUE);
    EXPECT_EQ(blueUnderText(), 0);

    // A context remade after a border change starts with the same state.
    uc.setBorderStyle(1);
    // The context is asked for again because the border change may replace it; dc is not used
    // after this.
    gdi::HDC remade = uc.hDC();
    EXPECT_EQ(gdi::GetCurrentObject(remade, gdi::OBJ_FONT), gdi::HGDIOBJ(big->Handle()));
    EXPECT_EQ(gdi::GetTextColor(remade), static_cast<gdi::COLORREF>(kRed));
    EXPECT_EQ(gdi::GetBkMode(remade), gdi::OPAQUE);
}

TEST_F(SurfaceFixture, TextIsMeasuredInTheScaleMode) {
    auto& uc = p->UserControl;
    uc.setScaleMode(control::ScaleModeKind::Pixels);
    // These pixel sizes are the base for the checks below, so the font must not change until they
    // are done.
    const double w = uc.TextWidth("Hello"), h = uc.TextHeight("Hello");
    EXPECT_GT(w, 10);
    EXPECT_GT(h, 5);
    EXPECT_EQ(uc.TextWidth("He") + uc.TextWidth("llo"), w); // advances add up
    EXPECT_EQ(uc.TextWidth("Hello\nHi"), w);                // the widest line
    EXPECT_EQ(uc.TextHeight("a\nb"), 2 * h);
    uc.setScaleMode(control::ScaleModeKind::Twips);
    EXPECT_EQ(uc.TextWidth("Hello"), 15 * w);
    // A bigger font measures wider.
    p->setFont(std::make_shared<gdi::StdFont>("Arial", 24));
    // The font was set through the control's own property, not on the surface, and still has to
    // reach the measuring code.
    uc.setScaleMode(control::ScaleModeKind::Pixels);
    EXPECT_GT(uc.TextWidth("Hello"), w);
    // Himetric units are hundredths of a millimetre: 2540 of them make an inch, which is 96 pixels
    // here.
    EXPECT_EQ(control::UserControl::PixelsToHimetric(96), 2540);
    EXPECT_FLOAT_EQ(control::UserControl::HimetricToPixels(2540), 96.0f);
}

TEST_F(SurfaceFixture, StoredOnlyPropertiesKeepTheirValues) {
    auto& uc = p->UserControl;
    uc.setMousePointer(11);
    uc.setOLEDropMode(1);
    uc.setRightToLeft(true);
    uc.setPropertyPages({"General", std::string(control::StandardColorPage)});
    EXPECT_EQ(uc.MousePointer(), 11);
    EXPECT_EQ(uc.OLEDropMode(), 1);
    EXPECT_TRUE(uc.RightToLeft());
    EXPECT_EQ(uc.PropertyPages().back(), "StandardColor");
    EXPECT_NE(uc.hWnd(), ui::HWND{});
    // Read by name through the site, the handle arrives as a 32-bit integer variant, so the
    // expected value is cast to match.
    EXPECT_EQ(site->Get("hWnd"), Variant(static_cast<std::int32_t>(uc.hWnd().value)));
}

TEST_F(SurfaceFixture, SurfaceInputReachesTheControl) {
    p->log.clear();
    ui::POINT origin = p->UserControl.Window().ClientOriginOnScreen();
    // The click is given in screen coordinates, so the client origin is added; (5, 5) then lies
    // well inside the 100 x 60 control.
    ui::InjectClick(1, origin.x + 5, origin.y + 5);
    ui::DoEvents();
    ui::InjectKey(65);
    ui::DoEvents();
    bool clicked = false, keyed = false;
    // The log is searched, not compared whole, since one click or key can raise other events as
    // well.
    for (const auto& e : p->log) {
        clicked = clicked || e == "Click";
        keyed = keyed || e == "KeyDown 65 0";
    }
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(keyed);
}

namespace {

// A page that shows the first selected control's caption and writes it back on apply.
class CaptionPage final : public control::PropertyPageEvents {
  public:
    // page is declared first, so events, text and value are not yet constructed when it receives
    // *this.
    CaptionPage() : page(*this, 3000, 2000) {}
    void SelectionChanged() override {
        events.push_back("SelectionChanged");
        com::Dispatchable* c = page.FirstSelected();
        // The type test comes before the read by name, so Caption is asked for only on a Probe.
        // With nothing selected, c is null, isProbe is false and the text is emptied.
        isProbe = c && control::PropertyPage::TypeOf(*c, probe::Library().CoClass("Probe"));
        text = isProbe ? control::PropertyPage::GetProperty(*c, "Caption").ToString() : "";
    }
    void ApplyChanges() override {
        events.push_back("ApplyChanges");
        com::Dispatchable* c = page.FirstSelected();
        // isProbe dates from the last SelectionChanged. It also guards c, because it can be true
        // only if a first control was selected then.
        if (!isProbe) return;
        control::PropertyPage::SetProperty(*c, "Caption", Variant(text));
        control::PropertyPage::SetProperty(*c, "Value", Variant(value)); // may fail: after Caption
    }
    void Paint() override { events.push_back("Paint"); }

    control::PropertyPage page;
    std::vector<std::string> events;
    bool isProbe = false;
    std::string text;
    // Converts to a number, so an apply succeeds unless a test puts something else here.
    std::string value = "1";
};

} // namespace

TEST_F(SurfaceFixture, APageAppliesLateBoundPropertySetsToTheFirstSelected) {
    auto& other = form->AddControl("Probe.Probe", "Q");
    CaptionPage page;
    // SelectionChanged runs inside this call, so isProbe and text can be checked straight after
    // it. The caption starts out as the name given to AddControl, \"P\".
    page.page.SetSelectedControls({site->ObjectPtr(), other.ObjectPtr()});
    EXPECT_TRUE(page.isProbe);
    EXPECT_EQ(page.text, "P");
    page.text = "renamed";
    page.page.setChanged(true);
    page.page.Apply();
    EXPECT_FALSE(page.page.Changed());
    EXPECT_EQ(p->Caption(), "renamed");
    EXPECT_EQ(static_cast<probe::Probe&>(other.Object()).Caption(), "Q"); // only the first

    // A failing set reaches the container; what was written before keeps its value.
    page.text = "partly";
    page.value = "not a number";
    page.page.setChanged(true);
    // The text cannot become a number, so setting Value raises error 13, type mismatch. It passes
    // through ApplyChanges and Apply to here; Changed stays true and the caption already written
    // is not rolled back.
    try {
        page.page.Apply();
        FAIL() << "apply succeeded";
    } catch (const automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), 13);
    }
    EXPECT_TRUE(page.page.Changed());
    EXPECT_EQ(p->Caption(), "partly");

    // A control of another class fails the type test.
    page.page.SetSelectedControls(
        {com::AsDispatch(com::FontVariant(std::make_shared<gdi::StdFont>()))});
    EXPECT_FALSE(page.isProbe);
    page.page.PaintPage();
    EXPECT_EQ(page.events.back(), "Paint");
    page.page.Close();
}

TEST(UserControlAlone, AHostWithoutAContainerStillServesItsControl) {
    ui::ResetWindowSystem();
    auto p = std::make_shared<probe::Probe>();
    auto& uc = p->UserControl;
    EXPECT_EQ(uc.Site(), nullptr);
    EXPECT_FALSE(uc.Ambient().DisplayAsDefault()); // the defaults
    EXPECT_TRUE(uc.Ambient().UserMode());
    // A known ambient property gives its default even without a container, and an unknown name
    // gives Empty instead of an error.
    EXPECT_EQ(uc.Ambient().Get("Font").IsObject(), true);
    EXPECT_TRUE(uc.Ambient().Get("NoSuchAmbient").IsEmpty());
    p->setCaption("no one hears this"); // PropertyChanged goes nowhere
    // A sink connected straight to the object's connection point hears the events.
    auto* point = p->ConnectionPoints()->Find(probe::Library().Interface("__Probe").Iid());
    // Has to be an ASSERT: the next statement dereferences point.
    ASSERT_NE(point, nullptr);
    point->Advise(
        std::make_shared<com::FunctionSink>([](const com::FuncInfo&, std::span<Variant> args) {
            // The sink writes into the caller's arguments. Ask takes the changed value back, so
            // the \"!\" shows up in the caption.
            args[1] = Variant(args[1].ToString() + "!");
        }));
    p->Ask();
    EXPECT_EQ(p->Caption(), "no one hears this!");
    // Initialize and Terminate run once each, Terminate only after Initialize.
    uc.RunTerminate();
    // RunTerminate did nothing because Initialize has not run, and neither setCaption nor Ask logs
    // an event.
    EXPECT_TRUE(p->log.empty());
    uc.RunInitialize();
    uc.RunInitialize();
    uc.RunTerminate();
    uc.RunTerminate();
    EXPECT_EQ(p->log, (std::vector<std::string>{"Initialize", "Terminate"}));
    // The host can be found from the object alone, without a site.
    EXPECT_EQ(control::HostOf(*p), &uc);
}
