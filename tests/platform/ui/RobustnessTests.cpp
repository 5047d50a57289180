// Seeded random input against a form whose handlers load, unload, open modal forms and close
// them: nothing may touch freed memory (run under AddressSanitizer) and the system must end
// in a consistent state.
#include "support/UiHarness.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/CommandButton.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Form.h"
#include "platform/ui/Input.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"

#include <gtest/gtest.h>

#include <random>

namespace ui = tavelo::platform::ui;
using tavelo::testsupport::UiHarness;

namespace {

// Drives a form with seeded random keys, mouse events and clock steps while its handlers unload
// controls, reload them and open a modal popup. RandomEvent injects one event or moves the clock
// by up to 119 ms; the test's main loop calls it, and so does the idle hook when a modal loop has
// nothing left to handle. Handlers draw from the same generator, so adding or removing a single
// draw changes the rest of the run for a seed. At the end the modal depth, the focus and the
// remaining buttons must be consistent.
void RandomEvent(std::mt19937& rng) {
    static constexpr int keys[] = {
        'A',       '1',           ui::VK_TAB,  ui::VK_RETURN, ui::VK_ESCAPE,
        ui::VK_F4, ui::VK_DELETE, ui::VK_BACK, ui::VK_LEFT,   ui::VK_SPACE,
        'X'};
    const int x = static_cast<int>(rng() % 700), y = static_cast<int>(rng() % 520);
    const int button = 1 << (rng() % 3);
    const int shift = static_cast<int>(rng() % 8);
    switch (rng() % 7) {
    case 0:
        ui::InjectKeyDown(keys[rng() % std::size(keys)], shift & 1, rng() % 4 == 0);
        break;
    case 1:
        ui::InjectKeyUp(keys[rng() % std::size(keys)], shift & 1);
        break;
    case 2:
        ui::InjectMouseMove(x, y);
        break;
    case 3:
        ui::InjectMouseDown(button, x, y);
        break;
    case 4:
        ui::InjectMouseUp(button, x, y);
        break;
    case 5:
        ui::InjectKey('A' + static_cast<int>(rng() % 26), shift);
        break;
    default:
        ui::AdvanceClock(static_cast<std::uint32_t>(rng() % 120));
        break;
    }
}

} // namespace

TEST(Robustness, RandomInputWithHandlersThatUnloadAndOpenModalForms) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        UiHarness h;
        std::mt19937 rng(seed);
        ui::Form& form = h.form();
        ui::ControlArray<ui::CommandButton> buttons(form, "cmd");
        buttons(0).Move(300, 10, 60, 24);
        buttons(0).setCaption("&Go");
        auto& box = h.Place<ui::TextBox>(10, 10, 200, 24);
        auto& check = h.Place<ui::CheckBox>(10, 50, 120, 20);
        check.setCaption("&Check");
        auto& label = h.Place<ui::Label>(10, 80, 100, 20);
        label.setCaption("&Label");
        auto& timer = h.Place<ui::Timer>(0, 0, 0, 0);
        timer.setInterval(35);
        auto popup = std::make_shared<ui::Form>();
        popup->setBorderStyle(0);
        popup->setScaleMode(ui::ScaleMode::Pixels);
        popup->Move(400 * 15, 300 * 15, 200 * 15, 150 * 15);
        auto& popupBox = popup->Add<ui::TextBox>();
        popupBox.Move(10, 10, 100, 24);

        // Toggles one element of the array: an existing one is unloaded, a missing one is loaded,
        // placed and shown. Index 1 lands at y 40 and index 5 at y 160, so the buttons do not
        // overlap.
        auto reload = [&](int index) {
            if (buttons.Exists(index)) {
                buttons.Unload(index);
                return;
            }
            auto& b = buttons.Load(index);
            b.Move(300, 10 + index * 30, 60, 24);
            b.setVisible(true);
        };
        buttons.SetWiring([&](ui::CommandButton& b) {
            const int index = b.Index();
            // The index is captured by value because the button may be gone before the handler
            // ends. The handler still uses its captures after unloading its own button, so the
            // running closure has to outlive the control.
            b.OnClick = [&, index] {
                if (buttons.Exists(index)) buttons.Unload(index); // unloads itself
                reload(static_cast<int>(rng() % 5) + 1);
            };
            b.OnGotFocus = [&, index] {
                // Destroys the control in the middle of the focus change that is announcing it,
                // about one time in three.
                if (rng() % 3 == 0 && buttons.Exists(index)) buttons.Unload(index);
            };
        });
        // Index 5 is left out, so the first random reload can either load or unload.
        for (int i = 1; i <= 4; ++i)
            reload(i);
        int opened = 0;
        box.OnKeyDown = [&](int& key, int) {
            // The popup is a single object, so it is not shown again while loaded, and the cap of
            // 20 limits the modal loops per seed.
            if (key == ui::VK_F4 && !popup->IsLoaded() && opened < 20) {
                ++opened;
                popup->Show(ui::vbModal);
            }
        };
        box.OnChange = [&] {
            // Setting the text can raise this event again, but the empty text fails the size test,
            // so the nesting stops there.
            if (box.Text().size() > 30) box.setText("");
        };
        check.OnClick = [&] { reload(static_cast<int>(rng() % 5) + 1); };
        timer.OnTimer = [&] {
            label.setCaption(std::to_string(rng() % 100));
            if (rng() % 5 == 0) reload(static_cast<int>(rng() % 5) + 1);
        };
        popupBox.OnKeyDown = [&](int& key, int) {
            if (key == ui::VK_ESCAPE || key == ui::VK_RETURN) popup->Unload();
        };
        // With the capture set, presses outside the popup are delivered to it as well, which is
        // what lets the handler below see coordinates beyond its 200 by 150 pixels and close it.
        popup->OnLoad = [&] { ui::SetCapture(popup->hWnd()); };
        popup->OnMouseDown = [&](int, int, float x, float y) {
            if (x < 0 || y < 0 || x > 200 || y > 150) popup->Unload();
        };
        // A modal loop that runs dry takes more random input, and closes after a while.
        int idle = 0;
        ui::SetIdleHook([&] {
            // Returning true keeps the modal loop alive. Unloading on every 50th call guarantees
            // an end even if no random key or press closes the popup.
            if (++idle % 50 == 0) {
                popup->Unload();
                return true;
            }
            for (int i = 0; i < 5; ++i)
                RandomEvent(rng);
            return true;
        });
        for (int i = 0; i < 3000; ++i) {
            RandomEvent(rng);
            // Pumping only on every 16th round lets events pile up, so many are handled after an
            // earlier one has already changed or removed their target.
            if (i % 16 == 0) h.Pump();
        }
        // Leftover events can still open the popup, so the queue is drained before the final
        // unload and once more after it.
        h.Pump();
        popup->Unload();
        h.Pump();
        EXPECT_EQ(ui::ModalDepth(), 0) << "seed " << seed;
        EXPECT_FALSE(popup->IsLoaded());
        const ui::HWND focus = ui::GetFocus();
        // Having no focus is fine; a handle to a destroyed window is not.
        EXPECT_TRUE(!focus || ui::IsWindow(focus));
        // Which buttons remain depends on the seed, so only those that exist are checked for a
        // live window.
        for (int i = 1; i <= 5; ++i)
            if (buttons.Exists(i)) {
                EXPECT_TRUE(ui::IsWindow(buttons(i).hWnd()));
            }
    }
}
