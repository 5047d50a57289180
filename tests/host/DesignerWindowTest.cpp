// The designer's window driven as a person drives it: mouse presses, moves and releases at
// screen pixels and keys, through the headless backend; what it did is read back from the
// form's text and the files it writes.
#include "host/DesignerWindow.h"
#include "host/ServerLibrary.h"

#include "platform/gdi/CodePage.h"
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
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

namespace tavelo::host {
namespace {

namespace fs = std::filesystem;
namespace persist = platform::persist;
namespace ui = platform::ui;
using ui::POINT;

constexpr int Shift = ui::vbShiftMask, Ctrl = ui::vbCtrlMask, Alt = ui::vbAltMask;
// The key codes of the function keys follow one another, so F12 lies 11 after F1.
constexpr int F12 = ui::VK_F1 + 11;

// Holds one designer window on a 1024 x 768 headless screen. The helpers inject input at screen
// pixels and pump it, then read the outcome from the model's text, so a check sees what would be
// saved and not what happens to be drawn. Positions on the form are given in twips, 15 to a pixel,
// and turned into screen points by the window itself.
class DesignerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name joins the process id, so tests get separate folders even when they run
        // in one process.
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
        // The window closes while the window system and the library still exist. The idle hook
        // captures this fixture, so it is taken out before the fixture goes away.
        window_.reset();
        ui::SetIdleHook({});
        ui::ResetWindowSystem();
        fs::remove_all(dir_);
    }

    // Opens the designer on `name` in the test's folder (written first when `text` is given).
    DesignerWindow& Open(const std::string& name = "form.frm", const std::string& text = {}) {
        // Without text no file is written, so the designer opens either a name that does not exist
        // yet or a file an earlier step left there.
        if (!text.empty()) std::ofstream(dir_ / name) << text;
        // The new window is built before the old one is released by the assignment. If the
        // constructor throws, window_ keeps what it had. The options hold a pointer into the
        // library, which must outlive the window.
        window_ = std::make_unique<DesignerWindow>(dir_ / name,
                                                   DesignerOptions{true, &library_->TypeLibrary()});
        window_->Show();
        return *window_;
    }
    DesignerWindow& W() { return *window_; }
    // Parses anew on each call, so a record kept from before an edit does not change along with
    // the form.
    persist::FormRecord Form() const { return persist::ParseForm(window_->Model().Text()); }
    // Reports a missing control and hands back an empty record, since ASSERT cannot be used in a
    // function that returns a value.
    persist::ExtenderRecord Extender(std::size_t i) const {
        const auto form = Form();
        EXPECT_LT(i, form.controls.size());
        return i < form.controls.size() ? form.controls[i].extender : persist::ExtenderRecord{};
    }

    // Real input, pumped at once.
    static void Drag(POINT from, POINT to, int shift = 0) {
        // The pointer first arrives without a button, as a real one would. The stop halfway gives
        // the window a move with the button held before the final position.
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
        // Key and Click do not return while a prompt is open, because the prompt runs its own
        // message loop inside them. The answer must therefore be queued before the key that opens
        // the prompt.
        idle_.push_back(std::move(step));
        ui::SetIdleHook([this] {
            // False says there was nothing to do, and true says that new input may be waiting, so
            // the loop looks at its queue again.
            if (idle_.empty()) return false;
            // The step is taken off the queue before it runs, so a step may queue another one
            // without disturbing the front.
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
        // 75 twips are 5 pixels. The place comes from the current text, so it must be asked for
        // again after the control has moved.
        const auto e = Extender(i);
        return At(e.left + 75, e.top + 75);
    }
    std::vector<std::string> SelectedNames() const {
        std::vector<std::string> out;
        for (const auto& id : window_->Model().Selection())
            out.push_back(id.index ? id.name + "(" + std::to_string(*id.index) + ")" : id.name);
        return out;
    }
    // Ctrl+Z gives back `before` byte for byte, then Ctrl+Y (or Ctrl+Shift+Z) `after`.
    void ExpectUndoAndRedo(const std::string& before, const std::string& after,
                           bool redoByShiftZ = false, const std::string& what = {}) {
        // Leaves the form in the state after the edit, so a caller that wants the old state back
        // has to undo once more.
        Key('Z', Ctrl);
        EXPECT_EQ(window_->Model().Text(), before) << what;
        Key(redoByShiftZ ? 'Z' : 'Y', redoByShiftZ ? Ctrl | Shift : Ctrl);
        EXPECT_EQ(window_->Model().Text(), after) << what;
    }
    std::string FileText(const std::string& name = "form.frm") const {
        // A file that cannot be opened gives an empty string, not an error. A test that compares
        // two such texts should first make sure that one of them is not empty.
        std::ifstream in(dir_ / name);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    // Declared ahead of window_, so it is also destroyed after it if the fixture goes down without
    // the explicit reset.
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
    // Samples 16 x 15 pixels around the button's point. A plain button face would give a single
    // colour, so at least three mean that a picture was drawn.
    for (int y = -7; y <= 7; ++y)
        for (int x = -8; x <= 7; ++x)
            colours.insert(ui::ScreenPixel(p.x + x, p.y + y));
    EXPECT_GE(colours.size(), 3u);
}

// Places a control through the model (setting up a case), and shows it.
Designer::ControlId PlaceBy(DesignerWindow& w, const char* progId, std::int32_t x, std::int32_t y) {
    // This goes through the model and so makes a step in the history and an unsaved change. The
    // window does not take part in the call and has to be refreshed afterwards.
    const auto id = w.Model().Place(progId, x, y);
    w.Refresh();
    return id;
}

TEST_F(DesignerWindowTest, TheToolboxPlacesAtTheClassDefaultSizeAndTheSavedFileHoldsIt) {
    Open();
    // The corner is the release point snapped to the grid of 120 twips: 1300 x 130 gives 1320 x
    // 120, and 1500, exactly halfway between 1440 and 1560, goes up to 1560. The size does not
    // depend on the mouse.
    const struct {
        const char* how;
        const char* progId;
        bool dragFromTool; // else: click the tool, then click the form
        std::int32_t x, y; // twips where the button is released
        std::int32_t left, top, width, height;
    } cases[] = {
        {"click, click", "Tavelo.DateBox", false, 250, 600, 240, 600, 1200, 330},
        {"drag", "Tavelo.CommandBox", true, 1300, 130, 1320, 120, 1500, 435},
        {"drag", "Tavelo.DateBox", true, 2410, 1500, 2400, 1560, 1200, 330},
    };
    for (const auto& c : cases) {
        const POINT tool = W().ToolButtonPoint(c.progId);
        if (c.dragFromTool) {
            Drag(tool, At(c.x, c.y));
        } else {
            Click(tool);
            Click(At(c.x, c.y));
        }
    }
    // The tool drops back to the pointer: another click on the empty form places nothing.
    Click(At(4000, 3000));
    // The count stops the test here if it is wrong, as the loop further down indexes the saved
    // records by case.
    ASSERT_EQ(Form().controls.size(), std::size(cases));
    EXPECT_NE(W().Title().find("form.frm*"), std::string::npos) << W().Title();

    Key('S', Ctrl);
    // Saving removes the asterisk behind the file name, which is the mark of unsaved changes.
    EXPECT_EQ(W().Title(), "form.frm - tavelo-host design");
    const auto saved = persist::ReadFormFile(dir_ / "form.frm");
    ASSERT_EQ(saved.controls.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(saved.controls[i].progId, c.progId) << c.how;
        const auto& e = saved.controls[i].extender;
        EXPECT_EQ(e.left, c.left) << c.how << " " << c.progId;
        EXPECT_EQ(e.top, c.top) << c.how << " " << c.progId;
        EXPECT_EQ(e.width, c.width) << c.how << " " << c.progId;
        EXPECT_EQ(e.height, c.height) << c.how << " " << c.progId;
    }
    // Compares the whole file with the model, which also covers the properties the loop does not
    // look at.
    EXPECT_EQ(persist::SerializeForm(saved), W().Model().Text());
    // And the host runs what the designer saved.
    const std::string run = "TAVELO_LOCALE=en_US '" TAVELO_HOST_FILE "' run '" +
                            (dir_ / "form.frm").string() + "' --headless > /dev/null 2>&1";
    // The child process inherits TAVELO_REGISTRY from SetUp and so finds the library registered
    // there. The result is 0 only if the host itself ended with 0.
    EXPECT_EQ(std::system(run.c_str()), 0) << run;

    // Let go beside the form, the tool stays in hand for a click on the form.
    Drag(W().ToolButtonPoint("Tavelo.ProgressBox"), At(-60, 240));
    // The release at x = -60 lies 4 pixels left of the form's client area, so the drag must place
    // nothing.
    EXPECT_EQ(Form().controls.size(), std::size(cases));
    const std::string before = W().Model().Text();
    Click(At(3600, 2400));
    ASSERT_EQ(Form().controls.size(), std::size(cases) + 1);
    EXPECT_EQ(Form().controls.back().progId, "Tavelo.ProgressBox");
    // Placing with the mouse is one step: a single undo gives the text from before the click.
    ExpectUndoAndRedo(before, W().Model().Text());
}

TEST_F(DesignerWindowTest, ClicksBandsAndKeysSelect) {
    Open();
    PlaceBy(W(), "Tavelo.DateBox", 240, 240);      // DateBox1: 240..1440 x 240..570
    PlaceBy(W(), "Tavelo.CommandBox", 240, 1200);  // CommandBox1: 240..1740 x 1200..1635
    PlaceBy(W(), "Tavelo.ProgressBox", 3000, 240); // ProgressBox1: 3000..4200 x 240..615
    // Counts the calls of the selection callback, through which the owner of the window learns
    // what to show.
    int told = 0;
    W().OnSelectionChanged = [&] { ++told; };
    using Names = std::vector<std::string>;
    // Each step starts from the selection the one before it left, so their order matters. A band
    // takes what it touches, not just what it encloses: the one from 2900, 120 to 3100, 300 covers
    // no more than the top-left corner of ProgressBox1.
    const struct {
        const char* what;
        std::function<void()> act;
        Names selected;
    } steps[] = {
        {"a band over two", [&] { Drag(At(120, 120), At(1800, 1800)); },
         Names{"DateBox1", "CommandBox1"}},
        {"Shift+click adds", [&] { Click(Inside(2), Shift); },
         Names{"DateBox1", "CommandBox1", "ProgressBox1"}},
        {"Ctrl+click drops", [&] { Click(Inside(0), Ctrl); }, Names{"CommandBox1", "ProgressBox1"}},
        {"a click on the empty form clears", [&] { Click(At(4000, 3000)); }, Names{}},
        {"a click selects one", [&] { Click(Inside(1)); }, Names{"CommandBox1"}},
        {"a Shift band adds what it meets", [&] { Drag(At(2900, 120), At(3100, 300), Shift); },
         Names{"CommandBox1", "ProgressBox1"}},
        {"a band over nothing selects nothing", [&] { Drag(At(2000, 2500), At(4000, 3400)); },
         Names{}},
        {"Ctrl+A selects all", [&] { Key('A', Ctrl); },
         Names{"DateBox1", "CommandBox1", "ProgressBox1"}},
        {"Escape clears", [&] { Key(ui::VK_ESCAPE); }, Names{}},
    };
    const std::string text = W().Model().Text();
    for (const auto& step : steps) {
        const int before = told;
        step.act();
        EXPECT_EQ(SelectedNames(), step.selected) << step.what;
        // More than one call per step is allowed; what matters is that the change is told at all.
        EXPECT_GT(told, before) << step.what;
    }
    // Selecting is no edit.
    EXPECT_EQ(W().Model().Text(), text);
}

TEST_F(DesignerWindowTest, ADragMovesTheSelectionBySnappedDistanceAsOneStep) {
    Open();
    PlaceBy(W(), "Tavelo.DateBox", 240, 240);
    PlaceBy(W(), "Tavelo.CommandBox", 240, 1200);
    Key('A', Ctrl);
    const std::string before = W().Model().Text();
    // A press and release without moving is a click: nothing moves, not even to the grid.
    Click(Inside(0));
    // Both controls were selected when the click came, so a drag of distance zero would have been
    // recorded here if a click counted as one.
    EXPECT_EQ(W().Model().Text(), before);
    // 37 x 21 pixels: 555 x 315 twips; each corner lands on the nearest grid line.
    const POINT from = Inside(1);
    // The click above left one control selected, so both are selected again before the drag.
    Key('A', Ctrl);
    Drag(from, {from.x + 37, from.y + 21});
    // 240 + 555 = 795 snaps to 840 and 240 + 315 = 555 to 600. For the second control 1200 + 315 =
    // 1515 snaps to 1560, so the two keep their distance of 960.
    EXPECT_EQ(Extender(0).left, 840);
    EXPECT_EQ(Extender(0).top, 600);
    EXPECT_EQ(Extender(1).left, 840);
    EXPECT_EQ(Extender(1).top, 1560);
    // Both controls come back with one undo, so the moves in between have left no steps of their
    // own.
    ExpectUndoAndRedo(before, W().Model().Text());
}

TEST_F(DesignerWindowTest, HandlesSizeTheSelectionAndTheGripSizesTheForm) {
    Open();
    PlaceBy(W(), "Tavelo.ProgressBox", 240, 240); // 240..1440 x 240..615
    // 8 pixels are 120 twips. Bottom right: 1200 + 360 = 1560 wide, and 375 + 240 = 615 snaps to
    // 600. A handle in the middle of an edge ignores the other direction, so the 30 pixels down on
    // the right handle change nothing. Left by 200 pixels would pass the right edge at 1440, so
    // the edge stops one cell before it, at 1320.
    const struct {
        const char* handle;
        std::int32_t x, y; // the handle, twips
        int dx, dy;        // pixels dragged
        std::int32_t left, top, width, height;
    } cases[] = {
        // The far edges size as the arrow keys do; the near ones move on the grid while the
        // opposite edge stays.
        {"bottom right", 1440, 615, 24, 16, 240, 240, 1560, 600},
        {"top left", 240, 240, -8, 8, 120, 360, 1320, 255},
        {"right", 1440, 427, 8, 30, 240, 240, 1320, 375},
        {"top", 840, 240, 40, 8, 240, 360, 1200, 255},
        {"left, never below a grid cell", 240, 427, 200, 0, 1320, 240, 120, 375},
    };
    for (const auto& c : cases) {
        const std::string before = W().Model().Text();
        const POINT from = At(c.x, c.y);
        Drag(from, {from.x + c.dx, from.y + c.dy});
        const auto e = Extender(0);
        EXPECT_EQ(e.left, c.left) << c.handle;
        EXPECT_EQ(e.top, c.top) << c.handle;
        EXPECT_EQ(e.width, c.width) << c.handle;
        EXPECT_EQ(e.height, c.height) << c.handle;
        // The handle positions in the table hold for the original size only, so each case is
        // undone before the next.
        Key('Z', Ctrl);
        EXPECT_EQ(W().Model().Text(), before) << c.handle;
    }
    // The grip just outside the form's lower right corner.
    const auto form = Form();
    const POINT corner = W().FormCornerPoint();
    // Three pixels outside the corner is where the grip is taken. The drag of 64 x 32 pixels is
    // 960 x 480 twips, which takes the form from 4800 x 3600 to 5760 x 4080.
    Drag({corner.x + 3, corner.y + 3}, {corner.x + 67, corner.y + 35});
    EXPECT_EQ(Form().width, 5760);
    EXPECT_EQ(Form().height, 4080);
    // The window grew with the form: its grip is still there to take.
    const POINT grip = W().FormCornerPoint();
    const POINT client = W().Window().ClientOriginOnScreen();
    // The grip is in screen pixels and the pane in client ones, so the window's client origin is
    // added before they are compared. Six pixels leave room for the grip itself.
    EXPECT_LT(grip.x + 6, client.x + W().BrowserArea().left);
    EXPECT_LT(grip.y + 6, client.y + W().BrowserArea().bottom);
    Key('Z', Ctrl);
    EXPECT_EQ(Form().width, form.width);
}

// Each key's edit changes the form; Ctrl+Z gives back the text from before byte for byte, and
// Ctrl+Y or Ctrl+Shift+Z the text after.
TEST_F(DesignerWindowTest, KeysEditAndEveryEditUndoesAndRedoes) {
    Open();
    PlaceBy(W(), "Tavelo.ProgressBox", 240, 240);
    // The control starts at 240, 240 with a height of 375. Shift+Down asks for 495 and gets 480; a
    // pasted copy sits one cell further at 360 and takes the next free name.
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> keys; // key, shift
        std::function<void(const persist::FormRecord&)> check;
        bool redoByShiftZ;
    } cases[] = {
        {"Right",
         {{ui::VK_RIGHT, 0}},
         [](const persist::FormRecord& f) { EXPECT_EQ(f.controls.at(0).extender.left, 360); },
         false},
        {"Up",
         {{ui::VK_UP, 0}},
         [](const persist::FormRecord& f) { EXPECT_EQ(f.controls.at(0).extender.top, 120); },
         true},
        {"Shift+Down",
         {{ui::VK_DOWN, Shift}},
         [](const persist::FormRecord& f) { EXPECT_EQ(f.controls.at(0).extender.height, 480); },
         false},
        {"Delete",
         {{ui::VK_DELETE, 0}},
         [](const persist::FormRecord& f) { EXPECT_TRUE(f.controls.empty()); },
         true},
        {"Ctrl+C, Ctrl+V",
         {{'C', Ctrl}, {'V', Ctrl}},
         [](const persist::FormRecord& f) {
             // An ASSERT leaves only this lambda, not the test, but that is enough to keep the
             // lines below from indexing a control that is not there.
             ASSERT_EQ(f.controls.size(), 2u);
             EXPECT_EQ(f.controls[1].name, "ProgressBox2");
             EXPECT_EQ(f.controls[1].extender.left, 360);
         },
         false},
        {"Ctrl+X",
         {{'X', Ctrl}},
         [](const persist::FormRecord& f) { EXPECT_TRUE(f.controls.empty()); },
         false},
    };
    for (const auto& c : cases) {
        // The selection after an undo is not relied on; the click sets it for each case.
        Click(Inside(0));
        const std::string before = W().Model().Text();
        for (auto [key, shift] : c.keys)
            Key(key, shift);
        const std::string after = W().Model().Text();
        EXPECT_NE(after, before) << c.what;
        c.check(Form());
        ExpectUndoAndRedo(before, after, c.redoByShiftZ, c.what);
        // The helper ends with the edit redone, so one more undo brings back the single control
        // the next case expects.
        Key('Z', Ctrl);
    }
    // Ctrl+X kept what it cut for Ctrl+V.
    Click(Inside(0));
    Key('X', Ctrl);
    Key('V', Ctrl);
    ASSERT_EQ(Form().controls.size(), 1u);
    // The cut freed the name, so the pasted control is called ProgressBox1 again and not
    // ProgressBox2.
    EXPECT_EQ(Form().controls[0].name, "ProgressBox1");
}

TEST_F(DesignerWindowTest, TheFormsControlsTakeNoInputWhileDesigned) {
    Open();
    PlaceBy(W(), "Tavelo.DateBox", 240, 240);
    PlaceBy(W(), "Tavelo.CommandBox", 240, 1200);
    std::vector<std::string> events;
    // Any event a control on the designed form raises lands in this list, so an empty list shows
    // that no input reached one.
    W().DesignForm().OnEvent([&](platform::control::SitedControl& c,
                                 const platform::com::FuncInfo& e,
                                 std::span<platform::automation::Variant>) {
        events.push_back(c.Name() + "." + e.name);
    });
    const std::string before = W().Model().Text();
    Click(Inside(1));
    Click(Inside(0));
    // Text and keys that a running control could act on. They are sent while a control is
    // selected, the moment when they might most easily slip through.
    ui::InjectText("12");
    Key(ui::VK_TAB);
    Key(ui::VK_SPACE);
    Key(ui::VK_RETURN);
    Key(ui::VK_F4);
    // The message is evaluated only when the check fails, and then the list has a first element,
    // so front is not called on an empty list.
    EXPECT_TRUE(events.empty()) << events.front();
    EXPECT_EQ(W().Model().Text(), before);
    // The keyboard stays with the designer (its sheet over the form, or Tab took it on to the
    // property browser), never inside the designed form.
    const ui::Window* focus = ui::FromHandle(ui::GetFocus());
    ASSERT_NE(focus, nullptr);
    // Focus could sit in a child of a control, so the whole chain of parents is walked and not
    // just the focused window.
    for (const ui::Window* w = focus; w; w = w->Parent())
        EXPECT_NE(w, &W().DesignForm().Form()) << focus->ClassName();
}

// The pane holds the property browser: it follows the selection made on the form, and an edit
// in it is a step of the same history the form's keys undo.
TEST_F(DesignerWindowTest, ThePropertyBrowserFollowsTheSelectionAndSharesTheHistory) {
    Open();
    PlaceBy(W(), "Tavelo.CommandBox", 240, 240);
    PlaceBy(W(), "Tavelo.ProgressBox", 240, 1200);
    // Saving here sets the point at which the asterisk is off, which the title check after the
    // undo depends on.
    Key('S', Ctrl);
    PropertyBrowser* browser = W().Browser();
    ASSERT_NE(browser, nullptr);
    // Reads a value the way the grid shows it. A negative row means the property is not listed.
    // The grid holds text in the system code page, which is converted for comparison with the
    // literals.
    auto shown = [&](const std::string& property) {
        const int row = browser->GridRowOf(property);
        return row < 0 ? std::string("(not shown)")
                       : platform::gdi::SystemCodePageToUtf8(
                             browser->grdProperties.Rows()[static_cast<std::size_t>(row)].value);
    };
    Click(Inside(0));
    EXPECT_EQ(shown("Name"), "CommandBox1");
    EXPECT_EQ(shown("AlignPicture"), "Left Align");
    Click(Inside(1));
    EXPECT_EQ(shown("Name"), "ProgressBox1");
    // Only the command box has this property, so its row has to disappear when the selection
    // changes.
    EXPECT_EQ(shown("AlignPicture"), "(not shown)");

    const std::string before = W().Model().Text();
    const int row = browser->GridRowOf("MaxValue");
    ASSERT_GE(row, 0);
    // The cell is given in the grid's client pixels and needs the grid's screen origin added
    // before it can be clicked.
    const ui::RECT cell = browser->grdProperties.ValueRect(row);
    const POINT origin = browser->grdProperties.ClientOriginOnScreen();
    Click({origin.x + cell.left + 20, origin.y + (cell.top + cell.bottom) / 2});
    // The edit box appears on the click. Without it the text typed next would go elsewhere and the
    // later checks would mislead.
    ASSERT_TRUE(browser->txtValue.Visible());
    ui::InjectText("250");
    Key(ui::VK_RETURN);
    // The typed text has to arrive as a number, so it is compared with a Variant that holds a
    // double.
    EXPECT_EQ(W().DesignForm().Find("ProgressBox1")->Get("MaxValue"),
              platform::automation::Variant(250.0));
    EXPECT_NE(W().Title().find("form.frm*"), std::string::npos) << W().Title();

    // Back on the form, Ctrl+Z takes the browser's edit back and the pane shows it.
    Click(Inside(1));
    // The click before this returned the keyboard to the form, so Ctrl+Z goes to the designer and
    // not to the browser's edit box.
    const std::string after = W().Model().Text();
    ExpectUndoAndRedo(before, after);
    // The helper ended on 250; this undo returns to the saved text, so the value is 100 again and
    // the asterisk is gone.
    Key('Z', Ctrl);
    EXPECT_EQ(shown("MaxValue"), "100");
    EXPECT_EQ(W().Title().find('*'), std::string::npos) << W().Title();

    // Typing left for the form is applied, not lost.
    Click({origin.x + cell.left + 20, origin.y + (cell.top + cell.bottom) / 2});
    ASSERT_TRUE(browser->txtValue.Visible());
    ui::InjectText("400");
    ui::DoEvents();
    // No Enter was pressed: moving to the form is what commits the text, after which the edit box
    // hides.
    Click(Inside(1));
    EXPECT_FALSE(browser->txtValue.Visible());
    EXPECT_EQ(W().DesignForm().Find("ProgressBox1")->Get("MaxValue"),
              platform::automation::Variant(400.0));
}

TEST_F(DesignerWindowTest, SaveAsWritesTheNewFileAndAFailedSaveKeepsTheOldFileAndTheMark) {
    Open();
    PlaceBy(W(), "Tavelo.DateBox", 240, 240);
    Key('S', Ctrl);
    const std::string old = FileText();
    ASSERT_FALSE(old.empty());
    // This edit makes the model differ from the file, so the test can tell whether a failed save
    // touched either of them.
    Key(ui::VK_RIGHT);
    ASSERT_TRUE(W().Model().Modified());

    // A folder that does not exist: the status says why, nothing else changes.
    const fs::path bad = dir_ / "missing" / "other.frm";
    // The answer is typed into the prompt that F12 opens further down. The path is captured by
    // reference, which holds because the step runs before Key returns.
    WhenIdle([&] {
        ui::InjectText(bad.string());
        ui::InjectKey(ui::VK_RETURN);
    });
    Key(F12);
    // rfind with position 0 looks at the start alone, so this asks whether the status begins with
    // these words.
    EXPECT_EQ(W().Status().rfind("Not saved", 0), 0u) << W().Status();
    EXPECT_EQ(W().File(), dir_ / "form.frm");
    EXPECT_EQ(W().Title(), "form.frm* - tavelo-host design");
    EXPECT_EQ(FileText(), old);
    EXPECT_FALSE(fs::exists(bad));

    // Cancel asks nothing more.
    WhenIdle([] { ui::InjectKey(ui::VK_ESCAPE); });
    // Ctrl+Shift+S opens the same kind of prompt as F12, and Escape leaves the designer on its old
    // file.
    Key('S', Ctrl | Shift);
    EXPECT_EQ(W().File(), dir_ / "form.frm");

    const fs::path good = dir_ / "other.frm";
    WhenIdle([&] {
        ui::InjectText(good.string());
        ui::InjectKey(ui::VK_RETURN);
    });
    Key('S', Ctrl | Shift);
    // After a successful save the designer works on the new file, and the next plain save would go
    // there.
    EXPECT_EQ(W().File(), good);
    EXPECT_EQ(W().Title(), "other.frm - tavelo-host design");
    EXPECT_EQ(FileText("other.frm"),
              persist::SerializeForm(persist::ParseForm(W().Model().Text())));
    // The old file still holds the text from the first save, without the move to the right made
    // since.
    EXPECT_EQ(FileText(), old);
}

TEST_F(DesignerWindowTest, ClosingWithUnsavedChangesAsks) {
    const struct {
        const char* answer;
        int key;
        bool staysOpen;
        bool saved;
    } cases[] = {
        {"Cancel", ui::VK_ESCAPE, true, false},
        {"No", 'N', false, false},
        {"Yes", ui::VK_RETURN, false, true},
    };
    for (const auto& c : cases) {
        // The file has to be absent at the start, or its existence after closing would not show
        // that this case saved it.
        fs::remove(dir_ / "form.frm");
        // After Cancel the former window is still loaded with its changes; opening a new one
        // replaces it without going through the prompt.
        Open();
        Click(W().ToolButtonPoint("Tavelo.CommandBox"));
        Click(At(240, 240));
        const std::string text = W().Model().Text();
        const int key = c.key;
        WhenIdle([key] { ui::InjectKey(key); });
        Key(ui::VK_F4, Alt);
        // The queued key is used up only if a prompt ran its loop, so a key left over means the
        // window closed or stayed without asking.
        EXPECT_TRUE(idle_.empty()) << c.answer << ": no prompt was shown";
        EXPECT_EQ(W().Window().IsLoaded(), c.staysOpen) << c.answer;
        EXPECT_EQ(fs::exists(dir_ / "form.frm"), c.saved) << c.answer;
        if (c.saved) {
            EXPECT_EQ(FileText(), text) << c.answer;
        }
    }
    // Nothing unsaved: it closes without asking (a prompt would find no input and fail).
    Open();
    // The last case saved its form, so this window was opened on that file and has nothing to
    // lose.
    Key(ui::VK_F4, Alt);
    EXPECT_FALSE(W().Window().IsLoaded());
}

TEST_F(DesignerWindowTest, F5RunsACopyWithTheScriptBesideTheFormAndLeavesTheFormAsItWas) {
    Open("form.frm", R"({ "format": "tavelo-form", "version": 1,
  "form": { "name": "Orders", "caption": "Orders", "width": 4800, "height": 3600 },
  "controls": [ { "progId": "Tavelo.CommandBox", "name": "Save",
    "extender": { "Left": 240, "Top": 240, "Width": 1500, "Height": 435,
                  "Visible": true, "TabIndex": 0, "TabStop": true },
    "properties": [ { "name": "Text", "type": "String", "value": "Save me" } ] } ] })");
    // The script has the form's name with the extension .lua and lies in the same folder, which is
    // how the run finds it. It reaches the control by its name, changes the text and clicks, so a
    // run on the real form instead of a copy would leave traces.
    std::ofstream(dir_ / "form.lua") << "check(Save.Text == 'Save me', 'the copy has the text')\n"
                                        "Save.Text = 'changed by the run'\n"
                                        "click(Save, 5, 5)\n";
    Click(Inside(0));
    Key(ui::VK_RIGHT); // one unsaved edit: the run must neither save nor drop it
    const std::string before = W().Model().Text();
    Key(ui::VK_F5);
    const auto& run = W().LastRun();
    EXPECT_TRUE(run.ran);
    EXPECT_TRUE(run.script);
    EXPECT_EQ(run.failures, 0);
    // The script makes one check, so a count of 1 shows that it ran at all; zero failures alone
    // would also fit a script that never started.
    EXPECT_EQ(run.checksPassed, 1);
    EXPECT_NE(std::find(run.events.begin(), run.events.end(), "Save.Click"), run.events.end());
    EXPECT_EQ(W().Model().Text(), before);
    EXPECT_TRUE(W().Model().Modified());
    // The run set this text to something else on its own copy.
    EXPECT_EQ(W().DesignForm().Find("Save")->Get("Text").ToString(), "Save me");
    // The designed form has to remain in design mode, or its controls would begin to take input.
    EXPECT_FALSE(W().DesignForm().UserMode());
    // The designer has the keyboard again.
    Key('A', Ctrl);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"Save"});

    // Without a script the copy just comes up and goes.
    fs::remove(dir_ / "form.lua");
    Key(ui::VK_F5);
    EXPECT_TRUE(W().LastRun().ran);
    EXPECT_FALSE(W().LastRun().script);
    EXPECT_EQ(W().Model().Text(), before);
}

// Finds a window by name under `root`.
ui::Window* Named(ui::Window& root, const std::string& name) {
    // Searches depth first, the window itself before its children, and returns the first match.
    // The result is null when the name does not occur.
    if (root.Name() == name) return &root;
    for (const auto& c : root.Children())
        if (ui::Window* w = Named(*c, name)) return w;
    return nullptr;
}

POINT CentreOf(const ui::Window& w) {
    // Both points of a click need screen pixels, so the centre is taken from the screen rectangle.
    const ui::RECT r = w.ScreenRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(DesignerWindowTest, ThePropertyDialogsApplyIsOneStepOfTheHistory) {
    Open();
    PlaceBy(W(), "Tavelo.CommandBox", 240, 240);
    Click(Inside(0));
    const std::string before = W().Model().Text();
    // In the dialog: the caption box gets new text, then OK.
    WhenIdle([] {
        // The step runs while the dialog is open, so the active window is the dialog and not the
        // designer.
        ui::Window* dialog = ui::FromHandle(ui::GetActiveWindow());
        ASSERT_NE(dialog, nullptr);
        ui::Window* text = Named(*dialog, "txtText");
        ui::Window* ok = Named(*dialog, "cmdOK");
        ASSERT_TRUE(text && ok);
        // Both points are worked out before any input is injected, while the dialog is certain to
        // be there.
        const POINT t = CentreOf(*text), o = CentreOf(*ok);
        ui::InjectClick(ui::vbLeftButton, t.x, t.y);
        // Home followed by Shift+End selects the old caption, so the typed text replaces it and is
        // not added to it.
        ui::InjectKey(ui::VK_HOME);
        ui::InjectKey(ui::VK_END, Shift);
        ui::InjectText("Hello");
        ui::InjectClick(ui::vbLeftButton, o.x, o.y);
    });
    Key(ui::VK_F4, Shift);
    // An empty queue shows that the dialog did open; otherwise the step would still be waiting.
    EXPECT_TRUE(idle_.empty());
    EXPECT_EQ(W().DesignForm().Find("CommandBox1")->Get("Text").ToString(), "Hello");
    ExpectUndoAndRedo(before, W().Model().Text());
}

TEST_F(DesignerWindowTest, ControlArraysRoundTripThroughCopyPasteSaveAndReopen) {
    Open("form.frm", R"({ "format": "tavelo-form", "version": 1,
  "form": { "name": "Form1", "caption": "", "width": 4800, "height": 3600 },
  "controls": [
    { "progId": "Tavelo.CommandBox", "name": "cmd", "index": 0,
      "extender": { "Left": 240, "Top": 240, "Width": 1500, "Height": 435,
                    "Visible": true, "TabIndex": 0, "TabStop": true }, "properties": [] },
    { "progId": "Tavelo.CommandBox", "name": "cmd", "index": 1,
      "extender": { "Left": 240, "Top": 960, "Width": 1500, "Height": 435,
                    "Visible": true, "TabIndex": 1, "TabStop": true }, "properties": [] } ] })");
    // Loading a file is no edit, so a form just opened must not ask to be saved.
    EXPECT_FALSE(W().Model().Modified());
    Click(Inside(1));
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"cmd(1)"});
    Key('C', Ctrl);
    Key('V', Ctrl);
    // The array holds 0 and 1, so the copy of element 1 gets the next free index, 2, and keeps the
    // name.
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"cmd(2)"});
    Key('S', Ctrl);
    const std::string saved = W().Model().Text();
    // Released before the next Open, which would otherwise build the second window while the first
    // still exists.
    window_.reset();
    Open();
    // Saving and loading must give back the same text, or merely opening a form would change it.
    EXPECT_EQ(W().Model().Text(), saved);
    EXPECT_FALSE(W().Model().Modified());
    const auto form = Form();
    ASSERT_EQ(form.controls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(form.controls[static_cast<std::size_t>(i)].name, "cmd");
        EXPECT_EQ(form.controls[static_cast<std::size_t>(i)].index, i);
    }
}

TEST_F(DesignerWindowTest, AFormFileThatCannotBeReadIsRefusedAndLeftAsItIs) {
    const std::string broken = "{ \"format\": \"tavelo-form\",\n  \"version\": 1,\n  oops }";
    std::ofstream(dir_ / "broken.frm") << broken;
    // The constructor throws, so no window is assigned and TearDown finds an empty pointer. No
    // text is passed, so Open does not write to the file either.
    EXPECT_THROW(Open("broken.frm"), persist::FormFileError);
    EXPECT_EQ(FileText("broken.frm"), broken);
}

TEST_F(DesignerWindowTest, TheBrowserPaneIsKeptFreeAndFollowsTheWindowsSize) {
    Open();
    // Used before and after the resize. The pane must end flush with the client area's right edge
    // and stay wider than 100 pixels.
    auto check = [&](const char* when) {
        const ui::RECT pane = W().BrowserArea();
        const ui::RECT client = W().Window().ClientRect();
        EXPECT_EQ(pane.right, client.right - client.left) << when;
        EXPECT_GT(pane.right - pane.left, 100) << when;
        // Nothing of the designer's own lies in the pane: the form's right edge and the
        // toolbox stay left of it.
        const POINT origin = W().Window().ClientOriginOnScreen();
        // The form's width in twips is turned into the screen point of its right edge; taking off
        // the client origin brings it into the pane's coordinates.
        const POINT formRight = At(W().DesignForm().WidthTwips(), 0);
        EXPECT_LE(formRight.x - origin.x, pane.left) << when;
        EXPECT_LT(W().ToolButtonPoint("Tavelo.DateBox").x - origin.x, pane.left) << when;
    };
    check("as opened");
    ui::RECT toldArea{};
    // Set after the window was opened, so what it records comes from the resize below.
    W().OnBrowserAreaChanged = [&](const ui::RECT& r) { toldArea = r; };
    ui::Form& window = W().Window();
    // 1500 twips make the window 100 pixels wider.
    window.Move(window.Left(), window.Top(), window.Width() + 1500, window.Height());
    ui::DoEvents();
    check("made wider");
    // The last area reported has to match the one the window returns now, or the owner would lay
    // out its pane at an outdated place.
    EXPECT_EQ(toldArea.left, W().BrowserArea().left);
    EXPECT_EQ(toldArea.right, W().BrowserArea().right);
    // The pane's owner hears of edits and of undo, not only of clicks.
    int told = 0;
    W().OnSelectionChanged = [&] { ++told; };
    Click(W().ToolButtonPoint("Tavelo.DateBox"));
    Click(At(240, 240));
    const int afterPlace = told;
    EXPECT_GT(afterPlace, 0);
    Key('Z', Ctrl);
    // Undo changes the form without a click, and a pane that was not told would go on showing a
    // control that no longer exists.
    EXPECT_GT(told, afterPlace);
    // The undone step had placed the selected control, so nothing may remain selected.
    EXPECT_TRUE(W().Model().Selection().empty());
}

} // namespace
} // namespace tavelo::host
