// The designer's window driven as a person drives it: mouse presses, moves and releases at
// screen pixels and keys, through the headless backend; what it did is read back from the
// form's text and the files it writes.
#include "host/DesignerWindow.h"
#include "host/ServerLibrary.h"

#include "platform/locale/Locale.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace tavelo::host {
namespace {

namespace fs = std::filesystem;
namespace persist = platform::persist;
namespace ui = platform::ui;
using ui::POINT;

constexpr int Shift = ui::vbShiftMask, Ctrl = ui::vbCtrlMask, Alt = ui::vbAltMask;

class DesignerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tavelo-designer-window-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ::setenv("TAVELO_REGISTRY", (dir_ / "registry.json").c_str(), 1);
        platform::locale::SetLocale("en_US");
        ui::ResetWindowSystem(1024, 768);
        library_ = std::make_unique<ServerLibrary>(DefaultLibraryPath());
        EnsureRegistered(*library_);
    }
    void TearDown() override {
        window_.reset();
        ui::SetIdleHook({});
        ui::ResetWindowSystem();
        fs::remove_all(dir_);
    }

    // Opens the designer on `name` in the test's folder (written first when `text` is given).
    DesignerWindow& Open(const std::string& name = "form.frm", const std::string& text = {}) {
        if (!text.empty()) std::ofstream(dir_ / name) << text;
        window_ = std::make_unique<DesignerWindow>(dir_ / name,
                                                   DesignerOptions{true, &library_->TypeLibrary()});
        window_->Show();
        return *window_;
    }
    DesignerWindow& W() { return *window_; }
    persist::FormRecord Form() const { return persist::ParseForm(window_->Model().Text()); }
    persist::ExtenderRecord Extender(std::size_t i) const {
        const auto form = Form();
        EXPECT_LT(i, form.controls.size());
        return i < form.controls.size() ? form.controls[i].extender : persist::ExtenderRecord{};
    }

    // Real input, pumped at once.
    static void Drag(POINT from, POINT to, int shift = 0) {
        ui::InjectMouseMove(from.x, from.y, shift);
        ui::InjectMouseDown(ui::vbLeftButton, from.x, from.y, shift);
        ui::InjectMouseMove((from.x + to.x) / 2, (from.y + to.y) / 2, shift);
        ui::InjectMouseMove(to.x, to.y, shift);
        ui::InjectMouseUp(ui::vbLeftButton, to.x, to.y, shift);
        ui::DoEvents();
    }
    static void Click(POINT at, int shift = 0) {
        ui::InjectClick(ui::vbLeftButton, at.x, at.y, shift);
        ui::DoEvents();
    }
    static void Key(int key, int shift = 0) {
        ui::InjectKey(key, shift);
        ui::DoEvents();
    }
    // Steps a modal prompt consumes, one each time its loop runs dry.
    void WhenIdle(std::function<void()> step) {
        idle_.push_back(std::move(step));
        ui::SetIdleHook([this] {
            if (idle_.empty()) return false;
            auto step = std::move(idle_.front());
            idle_.pop_front();
            step();
            return true;
        });
    }
    // A point of the design form, in twips of its client area.
    POINT At(std::int32_t x, std::int32_t y) const { return window_->FormPoint(x, y); }
    // Inside a control, a few pixels from its top-left corner.
    POINT Inside(std::size_t i) const {
        const auto e = Extender(i);
        return At(e.left + 75, e.top + 75);
    }
    std::vector<std::string> SelectedNames() const {
        std::vector<std::string> out;
        for (const auto& id : window_->Model().Selection())
            out.push_back(id.index ? id.name + "(" + std::to_string(*id.index) + ")" : id.name);
        return out;
    }
    std::string FileText(const std::string& name = "form.frm") const {
        std::ifstream in(dir_ / name);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    std::unique_ptr<ServerLibrary> library_;
    std::unique_ptr<DesignerWindow> window_;
    std::deque<std::function<void()>> idle_;
};

TEST_F(DesignerWindowTest, TheToolboxOffersEveryRegisteredControlClass) {
    Open();
    const std::vector<std::string> classes = W().ToolboxClasses();
    for (const char* progId : {"Tavelo.DateBox", "Tavelo.CommandBox", "Tavelo.ProgressBox"})
        EXPECT_NE(std::find(classes.begin(), classes.end(), progId), classes.end()) << progId;
    // The buttons show the bitmaps of the library file: not all one colour.
    ui::UpdateWindows();
    const POINT p = W().ToolButtonPoint("Tavelo.DateBox");
    std::set<std::int32_t> colours;
    for (int y = -7; y <= 7; ++y)
        for (int x = -8; x <= 7; ++x)
            colours.insert(ui::ScreenPixel(p.x + x, p.y + y));
    EXPECT_GE(colours.size(), 3u);
}

} // namespace
} // namespace tavelo::host
