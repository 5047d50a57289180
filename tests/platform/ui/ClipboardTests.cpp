// The clipboard service and the text box's Ctrl+C, Ctrl+X and Ctrl+V, on the headless backend.
#include "platform/ui/Clipboard.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/WindowSystem.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

namespace ui = tavelo::platform::ui;
using tavelo::testsupport::UiHarness;

namespace {

constexpr int kCtrl = ui::vbCtrlMask;

struct ClipboardFixture : ::testing::Test {
    UiHarness h;
    ui::TextBox& box = h.Place<ui::TextBox>(10, 10, 200, 24);
    void SetUp() override {
        box.setText("hello world");
        ui::SetFocus(box.hWnd());
        h.Pump();
    }
    void Select(int start, int length) {
        box.setSelStart(start);
        box.setSelLength(length);
    }
};

} // namespace

TEST_F(ClipboardFixture, TextTravelsInTheCodePageAndIsKeptAsUtf8) {
    ui::SetClipboardText("caf\xE9 \x80");
    EXPECT_EQ(ui::CurrentBackend().ClipboardText(), "caf\xC3\xA9 \xE2\x82\xAC");
    ui::CurrentBackend().SetClipboardText("na\xC3\xAFve \xE4\xB8\xAD");
    EXPECT_EQ(ui::GetClipboardText(), "na\xEFve ?"); // what the code page lacks reads as "?"
    ui::ResetWindowSystem();
    EXPECT_EQ(ui::GetClipboardText(), ""); // a fresh window system starts empty
}

TEST_F(ClipboardFixture, CopyCutAndPasteWithTheControlKeys) {
    Select(0, 5);
    h.Key('C', kCtrl);
    EXPECT_EQ(ui::GetClipboardText(), "hello");
    EXPECT_EQ(box.Text(), "hello world");

    Select(5, 6);
    h.Key('X', kCtrl);
    EXPECT_EQ(ui::GetClipboardText(), " world");
    EXPECT_EQ(box.Text(), "hello");

    box.setSelStart(0);
    h.Key('V', kCtrl);
    EXPECT_EQ(box.Text(), " worldhello");
    EXPECT_EQ(box.SelStart(), 6); // the caret after what was pasted

    Select(0, 11);
    ui::SetClipboardText("first line\r\nsecond line");
    h.Key('V', kCtrl);
    EXPECT_EQ(box.Text(), "first line"); // one line: the rest stays behind
}

TEST_F(ClipboardFixture, NothingSelectedCopiesNothingAndPasteHonoursMaxLength) {
    ui::SetClipboardText("kept");
    box.setSelStart(3);
    h.Key('C', kCtrl);
    h.Key('X', kCtrl);
    EXPECT_EQ(ui::GetClipboardText(), "kept");
    EXPECT_EQ(box.Text(), "hello world");

    box.setMaxLength(13);
    box.setSelStart(11);
    h.Key('V', kCtrl);
    EXPECT_EQ(box.Text(), "hello worldke");
}

TEST_F(ClipboardFixture, ALockedBoxCopiesButNeitherCutsNorPastes) {
    box.setLocked(true);
    Select(6, 5);
    h.Key('X', kCtrl);
    EXPECT_EQ(ui::GetClipboardText(), "world"); // cut on a locked box still copies
    EXPECT_EQ(box.Text(), "hello world");
    h.Key('V', kCtrl);
    EXPECT_EQ(box.Text(), "hello world");
}

TEST_F(ClipboardFixture, AnOwnerThatSwallowsTheCharacterKeepsTheClipboardOut) {
    // A numeric field that lets Ctrl+C through but not Ctrl+V.
    box.OnKeyPress = [](int& KeyAscii) {
        if (KeyAscii == 22) KeyAscii = 0;
    };
    ui::SetClipboardText("abc");
    box.setSelStart(0);
    h.Key('V', kCtrl);
    EXPECT_EQ(box.Text(), "hello world");
    Select(0, 5);
    h.Key('C', kCtrl);
    EXPECT_EQ(ui::GetClipboardText(), "hello");
}
