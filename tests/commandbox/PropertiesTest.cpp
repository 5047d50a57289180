// Properties, their reports and repaints, Interleave in twips and pixel containers, the
// access key, persistence and the registration of the class.
#include "ButtonFixture.h"

#include "frame/ClassFactories.h"
#include "frame/TypeLibrary.h"
#include "platform/automation/RuntimeError.h"
#include "platform/com/StdObjects.h"
#include "support/ControlHarness.h"

namespace tavelo::commandbox::testing {
namespace {

using platform::automation::RuntimeError;
namespace persist = platform::persist;

class Properties : public ButtonFixture {};

// These values are also what a saved form leaves out, so changing a default changes how forms
// stored without that property look when they load.
TEST_F(Properties, ANewControlShowsItsNameCentredWithDoubleBorder) {
    CommandBox& b = Place(120, 40);
    EXPECT_EQ(b.Text(), "CommandBox1");
    EXPECT_EQ(b.Alignment(), 1);
    EXPECT_EQ(b.AlignPicture(), 0);
    EXPECT_EQ(b.style(), 1);
    EXPECT_EQ(b.Inset(), 4);
    EXPECT_TRUE(b.ShowFocusRect());
    EXPECT_EQ(b.MaskColor(), 0xFF00FFu);
    EXPECT_FALSE(b.UseMaskColor());
    EXPECT_FALSE(b.HighLighted());
    // The high bit marks a system colour and the low byte is its index: 0x12 is the button text,
    // 0x0F the button face. Such defaults follow the user's colour scheme.
    EXPECT_EQ(b.ForeColorHighLighted(), 0x80000012u);
    EXPECT_EQ(b.BackColor(), 0x8000000Fu);
    EXPECT_EQ(b.ForeColor(), 0x80000012u);
    EXPECT_EQ(b.State(), CommandBox::StateNoPicture);
    EXPECT_EQ(b.Interleave(), 75); // 5 pixels in a twips container
    EXPECT_EQ(
        b.UserControl.PropertyPages(),
        (std::vector<std::string>{"General", "StandardColor", "StandardFont", "StandardPicture"}));
}

TEST_F(Properties, PlacedWithoutASizeTheClassGivesItsDesignSize) {
    auto& site = form.AddControl(CommandBox::Create(), "Tavelo.CommandBox", "Sized");
    // At 15 twips to a pixel, 1500 x 435 is the 100 x 29 pixels the host reports.
    EXPECT_EQ(site.ExtenderProperties().width, 1500);
    EXPECT_EQ(site.ExtenderProperties().height, 435);
    EXPECT_EQ(site.Host()->ScaleWidth(), 100);
    EXPECT_EQ(site.Host()->ScaleHeight(), 29);
    form.setScaleMode(ui::ScaleMode::Pixels);
    auto& other = form.AddControl(CommandBox::Create(), "Tavelo.CommandBox", "InPixels");
    EXPECT_EQ(other.ExtenderProperties().width, 100);
    EXPECT_EQ(other.ExtenderProperties().height, 29);
    // Changing the container's scale mode converts the extender sizes of controls already placed:
    // 1500 twips now read as 100.
    EXPECT_EQ(site.ExtenderProperties().width, 100); // the first one, now in pixels
}

// The setter divides by the twips per pixel and cuts toward zero, and the getter multiplies back.
// So 29 / 15 = 1.93 is kept as 1 and reads 15, while -31 / 15 = -2.07 is kept as -2 and reads -30.
// Rounding would give 30 for the first, flooring -45 for the last.
TEST_F(Properties, InterleaveScalesBetweenPixelsAndTheContainersUnits) {
    CommandBox& b = Place(120, 40);
    struct Case {
        std::int32_t set, stored, reads;
    };
    for (const Case& c :
         {Case{29, 1, 15}, Case{80, 5, 75}, Case{75, 5, 75}, Case{14, 0, 0}, Case{-31, -2, -30}}) {
        b.setInterleave(c.set);
        EXPECT_EQ(b.Interleave(), c.reads) << c.set;
    }
    // In a pixel container the factor is 1.
    form.setScaleMode(ui::ScaleMode::Pixels);
    b.setInterleave(29);
    EXPECT_EQ(b.Interleave(), 29);
    // With no picture the caption starts right after the inset and the gap, so this shows that the
    // layout uses the pixel value.
    EXPECT_EQ(b.TextRect().left, b.Inset() + 29);
}

// The factor comes from the container's width over the pixel width, so a width of zero leaves it
// undefined. The error has to come before anything is reported as changed.
TEST_F(Properties, InterleaveOfAControlWithoutWidthFailsAndKeepsTheValue) {
    CommandBox& b = Place(0, 40);
    changed.clear();
    try {
        b.setInterleave(30);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 6); // 0 / 0
    }
    EXPECT_TRUE(changed.empty());
    // Reading needs the same factor and therefore fails in the same way.
    EXPECT_THROW(b.Interleave(), RuntimeError);
    // Through dispatch the error reaches the caller as an error result.
    Variant v(std::int32_t{30});
    // TryInvoke hands the error back in its result instead of throwing, so the number must survive
    // that passage.
    auto r = com::TryInvoke(b, 0x6803002D, com::InvokeKind::PropertyPut, std::span(&v, 1));
    EXPECT_EQ(r.error, 6);
}

TEST_F(Properties, SettersReportTheirPersistedNamesAndRepaintWhereTheyShould) {
    CommandBox& b = Place(120, 40);
    // property is the name used to set the value, reported the one announced to the container.
    // They may differ in case, as style and Style do, and the announced one must match the name
    // used for storing.
    struct Case {
        const char* property;
        Variant value;
        const char* reported;
        bool repaints;
    };
    const std::vector<Case> cases = {
        {"BackColor", Variant(std::int32_t{0x00FFFFFF}), "BackColor", true},
        {"ForeColor", Variant(std::int32_t{0x000000FF}), "ForeColor", true},
        {"Enabled", Variant(false), "Enabled", true},
        {"Alignment", Variant(std::int32_t{2}), "Alignment", true},
        {"AlignPicture", Variant(std::int32_t{3}), "AlignPicture", true},
        {"Interleave", Variant(std::int32_t{45}), "Interleave", true},
        {"Text", Variant(std::string("Go")), "Text", true},
        {"style", Variant(std::int32_t{0}), "Style", true},
        {"ShowFocusRect", Variant(false), "ShowFocusRect", true},
        {"MaskColor", Variant(std::int32_t{0x00FF00}), "MaskColor", true},
        {"UseMaskColor", Variant(true), "UseMaskColor", true},
        {"HighLighted", Variant(true), "HighLighted", true},
        {"ForeColorHighLighted", Variant(std::int32_t{0x0000FF}), "ForeColorHighLighted", true},
        {"RightToLeft", Variant(true), "RightToLeft", false},
        {"MousePointer", Variant(std::int16_t{2}), "MousePointer", false},
        {"OLEDropMode", Variant(std::int16_t{1}), "OLEDropMode", false},
        {"MouseIcon", com::PictureVariant(Solid(8, 8, 0)), "MouseIcon", false},
        {"Picture", com::PictureVariant(Solid(8, 8, 0)), "Picture", true},
        {"Font", com::FontVariant(std::make_shared<gdi::StdFont>()), "Font", true},
    };
    // All cases run on one button and their values add up: after the third it is disabled, and the
    // later ones must still report and repaint as listed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        changed.clear();
        const auto before = b.RedrawCount();
        Site().Set(c.property, c.value);
        // The whole list is compared, so a setter that reports twice, or reports a second property
        // as well, fails.
        EXPECT_EQ(changed, std::vector<std::string>{std::string("CommandBox1:") + c.reported});
        // This works both ways: where repaints is false the count must not have moved at all.
        EXPECT_EQ(b.RedrawCount() > before, c.repaints);
    }
    EXPECT_EQ(Site().Get("style").ToLong(), 0);
    // 45 is three whole pixels in twips, so nothing is cut off on the way through the property.
    EXPECT_EQ(Site().Get("Interleave").ToLong(), 45);
    EXPECT_EQ(Site().Get("hWnd").ToLong(), static_cast<std::int32_t>(b.UserControl.hWnd().value));
    // The font answers to the standard font identifier.
    auto font = com::TryInvoke(b, com::DISPID_FONT, com::InvokeKind::PropertyGet, {});
    EXPECT_TRUE(font.ok());
}

TEST_F(Properties, AccessKeyComesFromTheLastSingleAmpersand) {
    CommandBox& b = Place(120, 40);
    struct Case {
        const char* text;
        const char* key;
    };
    // The cases run in order on one button because the key carries over: "No marker" still reads E
    // from the caption before it. A doubled ampersand is a literal one, so "&&&x" is a pair and
    // then a marker for x. The last marker wins, giving L for "A&b &Last", and one with nothing
    // after it, as in "Trail&", clears the key.
    for (const Case& c : {Case{"Fish && Chips", ""}, // no marker: the previous (none) stays
                          Case{"Fish && &Eat", "E"}, Case{"No marker", "E"}, Case{"A&b &Last", "L"},
                          Case{"Trail&", ""}, Case{"&&&x", "x"}, Case{"&Caf\u00e9", "C"}}) {
        b.setText(c.text);
        EXPECT_EQ(b.UserControl.AccessKeys(), c.key) << c.text;
    }
}

TEST_F(Properties, RefreshNeitherLaysOutNorRepaints) {
    CommandBox& b = Place(120, 40);
    const auto before = b.RedrawCount();
    // The setter proves that the counter moves at all, so an unchanged count after Refresh means
    // something.
    Site().Set("Text", Variant(std::string("x")));
    const auto after = b.RedrawCount();
    EXPECT_GT(after, before);
    com::CallByName(b, "Refresh", com::InvokeKind::Method, {});
    EXPECT_EQ(b.RedrawCount(), after);
}

// ---- persistence, in a twips container that closes and reopens its form ----

class Persistence : public ::testing::Test {
  protected:
    // The harness creates controls from their programmatic identifier through this table, both
    // when adding them and when it rebuilds the form from a saved one.
    testsupport::ControlHarness h{
        {{"Tavelo.CommandBox",
          [] { return std::static_pointer_cast<com::Dispatchable>(CommandBox::Create()); }}}};
    // Looks the control up by name each time, because a reload builds new objects. A reference
    // taken before SaveAndReload, like b in the next test, must not be used after it.
    CommandBox& Box(const char* name) { return h.As<CommandBox>(*h.Form().Find(name)); }
};

TEST_F(Persistence, RoundTripKeepsEveryPropertyAndInterleaveInPixels) {
    auto& site = h.Add("Tavelo.CommandBox", "cmdOk", 120, 120, 1800, 600);
    CommandBox& b = h.As<CommandBox>(site);
    // 29 twips are kept as 1 pixel, so the reloaded control reads 15 and the record holds 1.
    // Storing twips instead would make the value depend on the container's scale.
    b.setInterleave(29);
    b.setText("&Ok && go");
    b.setAlignment(2);
    b.setAlignPicture(4);
    b.setstyle(0);
    b.setShowFocusRect(false);
    b.setMaskColor(0x00123456);
    b.setUseMaskColor(true);
    b.setHighLighted(true);
    b.setForeColorHighLighted(0x000000FF);
    b.setBackColor(0x00E0E0E0);
    b.setForeColor(0x00800000);
    b.setEnabled(false);
    b.setMousePointer(3);
    b.setOLEDropMode(1);
    b.setRightToLeft(true);
    b.setPicture(MakeBitmap(8, 8, [](int x, int y) { return x * 30 + y * 7000; }));
    auto font = std::make_shared<gdi::StdFont>();
    font->setName("Courier New");
    font->setBold(true);
    b.setFont(font);
    h.Add("Tavelo.CommandBox", "cmdDefaults");

    const std::string first = h.SaveAndReload();
    const std::string second = h.SaveAndReload();
    // Saving what was just loaded must give the same text, so a reload neither loses nor alters
    // anything. The checks below then tie that text to the values set above.
    EXPECT_EQ(first, second);

    CommandBox& r = Box("cmdOk");
    EXPECT_EQ(r.Interleave(), 15);
    EXPECT_EQ(h.Form().Save().controls[0].properties.ReadProperty("Interleave").ToLong(), 1);
    EXPECT_EQ(r.Text(), "&Ok && go");
    EXPECT_EQ(r.Alignment(), 2);
    EXPECT_EQ(r.AlignPicture(), 4);
    EXPECT_EQ(r.style(), 0);
    // The inset is not set by the test: it has to follow from the loaded style, as the disabled
    // state below follows from the loaded picture and Enabled.
    EXPECT_EQ(r.Inset(), 2);
    EXPECT_FALSE(r.ShowFocusRect());
    EXPECT_EQ(r.MaskColor(), 0x00123456u);
    EXPECT_TRUE(r.UseMaskColor());
    EXPECT_TRUE(r.HighLighted());
    EXPECT_EQ(r.ForeColorHighLighted(), 0x000000FFu);
    EXPECT_EQ(r.BackColor(), 0x00E0E0E0u);
    EXPECT_EQ(r.ForeColor(), 0x00800000u);
    EXPECT_FALSE(r.Enabled());
    EXPECT_EQ(r.State(), CommandBox::StateDisabled);
    EXPECT_EQ(r.MousePointer(), 3);
    EXPECT_EQ(r.OLEDropMode(), 1);
    EXPECT_TRUE(r.RightToLeft());
    ASSERT_TRUE(r.Picture());
    EXPECT_EQ(r.Picture()->PixelWidth(), 8);
    EXPECT_EQ(r.Font()->Name(), "Courier New");
    EXPECT_TRUE(r.Font()->Bold());
    // The key is worked out again from the loaded caption. The doubled ampersand is no marker,
    // which leaves the one before O.
    EXPECT_EQ(r.UserControl.AccessKeys(), "O");

    // A control left at its defaults stores nothing and reads its name back as caption.
    EXPECT_EQ(h.Form().Save().controls[1].properties.Size(), 0u);
    EXPECT_EQ(Box("cmdDefaults").Text(), "cmdDefaults");
}

// A missing Text and an empty one are different: the first falls back to the control's name, the
// second is a caption the user emptied.
TEST_F(Persistence, StoredCaptionsAndBadValues) {
    persist::FormRecord form;
    persist::ControlRecord empty;
    empty.progId = "Tavelo.CommandBox";
    empty.name = "cmdEmpty";
    empty.extender.width = 1500;
    empty.extender.height = 450;
    empty.properties.Put("Text", Variant(std::string()));
    form.controls.push_back(empty);
    h.Form().Load(form);
    EXPECT_EQ(Box("cmdEmpty").Text(), ""); // a stored empty caption stays empty

    persist::FormRecord bad = form;
    // A text that is no number cannot become a style, which gives error 13, type mismatch. The
    // message has to name the property so the bad entry can be found in the stored form.
    bad.controls[0].properties.Put("Style", Variant(std::string("wide")));
    try {
        h.Form().Load(bad);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 13);
        EXPECT_NE(std::string(e.what()).find("\"Style\""), std::string::npos) << e.what();
    }
    // A failed load must not have thrown away the controls of the earlier one.
    EXPECT_NE(h.Form().Find("cmdEmpty"), nullptr); // the form stays as it was
}

TEST(Registration, TheClassIsCreatableByItsProgrammaticIdentifier) {
    (void)CommandBox::Create();
    // The factory is found by class identifier, and the object it makes is checked against the
    // type library's class information, so registration and type library have to agree.
    com::ClassFactory* factory = frame::FindClassFactory(frame::CLSID_CommandBox);
    ASSERT_NE(factory, nullptr);
    auto object = factory->CreateInstance();
    ASSERT_TRUE(object);
    EXPECT_TRUE(com::TypeOf(*object, frame::ClassInfo("CommandBox")));
    // Stored forms name the class by this string, as progId does in the records above, so they
    // depend on it staying the same.
    EXPECT_EQ(frame::ProgId("CommandBox"), "Tavelo.CommandBox");
}

} // namespace
} // namespace tavelo::commandbox::testing
