// The container's own scale unit, the design size of a class placed new, the default and
// cancel buttons with the DisplayAsDefault look moving with the focus, and the first draw
// of a control whose retained surface comes into being after it was placed.
#include "Probe.h"

#include "platform/control/Container.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

using namespace tavelo::platform;
using automation::Variant;
using control::Container;

namespace {

class ScaleAndDefaults : public ::testing::Test {
  protected:
    void SetUp() override { ui::ResetWindowSystem(); }
    std::shared_ptr<probe::Probe> Make() { return std::make_shared<probe::Probe>(); }
    static int Count(const probe::Probe& p, const std::string& entry) {
        return static_cast<int>(std::count(p.log.begin(), p.log.end(), entry));
    }
    Container form{"frmScale"};
};

TEST_F(ScaleAndDefaults, PixelContainerReportsPlacesInPixelsAndStoresTwips) {
    form.setScaleMode(ui::ScaleMode::Pixels);
    EXPECT_EQ(form.AmbientProperties().scaleUnits, "Pixel");
    auto p = Make();
    auto& site = form.AddControl(p, "Probe.Probe", "Probe1", 10, 20, 100, 30);
    EXPECT_EQ(p->UserControl.Extender().Width(), 100);
    EXPECT_EQ(p->UserControl.Width(), 1500); // the control's own width stays in twips
    EXPECT_EQ(p->UserControl.Height(), 450);
    EXPECT_EQ(site.Host()->Window().PixelWidth(), 100);

    const persist::FormRecord saved = form.Save();
    ASSERT_EQ(saved.controls.size(), 1u);
    EXPECT_EQ(saved.controls[0].extender,
              (persist::ExtenderRecord{150, 300, 1500, 450, true, 0, true}));

    // Back to twips: the controls stay where they are.
    form.setScaleMode(ui::ScaleMode::Twips);
    EXPECT_EQ(site.ExtenderProperties().left, 150);
    EXPECT_EQ(site.ExtenderProperties().width, 1500);
    EXPECT_EQ(site.Host()->Window().PixelWidth(), 100);

    // A stored record (twips) loads into a pixel container in pixels.
    Container pixels{"frmPixels"};
    pixels.setScaleMode(ui::ScaleMode::Pixels);
    pixels.SetObjectCreator([](std::string_view) { return std::make_shared<probe::Probe>(); });
    pixels.Load(saved);
    EXPECT_EQ(pixels.Find("Probe1")->ExtenderProperties().width, 100);
    EXPECT_EQ(pixels.Save(), saved);
}

TEST_F(ScaleAndDefaults, AClassWithoutADesignSizeGetsTheContainersDefault) {
    auto plain = Make();
    auto& a = form.AddControl(plain, "Probe.Probe", "Plain");
    EXPECT_EQ(a.ExtenderProperties().width, 1200);
    EXPECT_EQ(a.ExtenderProperties().height, 375);
    auto sized = Make();
    sized->UserControl.setDefaultSize(2000, 500);
    auto& b = form.AddControl(sized, "Probe.Probe", "Sized", 0, 0, 900);
    EXPECT_EQ(b.ExtenderProperties().width, 900); // a size given wins
    EXPECT_EQ(b.ExtenderProperties().height, 500);
}

TEST_F(ScaleAndDefaults, DisplayAsDefaultFollowsTheFocusedButton) {
    form.Show();
    auto ok = Make(), other = Make(), field = Make();
    ok->UserControl.setDefaultCancel(true);
    other->UserControl.setDefaultCancel(true);
    auto& sOk = form.AddControl(ok, "Probe.Probe", "Ok", 0, 0, 900, 300);
    auto& sOther = form.AddControl(other, "Probe.Probe", "Other", 0, 450, 900, 300);
    auto& sField = form.AddControl(field, "Probe.Probe", "Field", 0, 900, 900, 300);
    form.SetDefaultButton(&sOk);
    EXPECT_TRUE(ok->UserControl.Ambient().DisplayAsDefault());

    ASSERT_TRUE(sOther.Host()->Window().SetFocus());
    EXPECT_FALSE(ok->UserControl.Ambient().DisplayAsDefault());
    EXPECT_TRUE(other->UserControl.Ambient().DisplayAsDefault());
    // A control that is no button leaves the look with the default button.
    ASSERT_TRUE(sField.Host()->Window().SetFocus());
    EXPECT_TRUE(ok->UserControl.Ambient().DisplayAsDefault());
    EXPECT_FALSE(other->UserControl.Ambient().DisplayAsDefault());
    EXPECT_FALSE(field->UserControl.Ambient().DisplayAsDefault());
    EXPECT_EQ(Count(*ok, "AmbientChanged DisplayAsDefault"), 3);

    // Enter and Escape on a control that is no button go to the default and cancel buttons,
    // which hear them as their access keys; the focused control hears neither key go down.
    form.SetCancelButton(&sOther);
    field->log.clear();
    ui::InjectKey(ui::VK_RETURN);
    ui::InjectKey(ui::VK_ESCAPE);
    ui::DoEvents();
    EXPECT_EQ(Count(*ok, "AccessKeyPress 13"), 1);
    EXPECT_EQ(Count(*other, "AccessKeyPress 27"), 1);
    EXPECT_EQ(Count(*field, "KeyDown 13 0"), 0);
    // A removed default button takes nothing any more.
    form.RemoveControl(sOk);
    EXPECT_EQ(form.DefaultButton(), nullptr);
    ui::InjectKey(ui::VK_RETURN);
    ui::DoEvents();
    EXPECT_EQ(Count(*field, "KeyDown 13 0"), 1);
}

TEST_F(ScaleAndDefaults, RetainedSurfaceMadeAfterPlacementIsDrawnAnew) {
    auto drawn = Make(), plain = Make();
    drawn->UserControl.setAutoRedraw(true);
    form.AddControl(drawn, "Probe.Probe", "Drawn", 0, 0, 900, 300);
    form.AddControl(plain, "Probe.Probe", "Plain", 0, 450, 900, 300);
    EXPECT_EQ(Count(*drawn, "Resize"), 1);
    form.Show(); // the windows and their surfaces come into being now
    EXPECT_EQ(Count(*drawn, "Resize"), 2);
    EXPECT_EQ(Count(*plain, "Resize"), 1); // repainted through Paint instead
}

} // namespace
