// The three costs of a CommandBox that a user feels: a full repaint of a 120 x 40 button
// with a 32 x 32 picture (clear, picture copy, frame, caption, refresh), preparing the three
// pictures of a 32 x 32 icon, and a hover poll tick that changes nothing, which must cost a
// cursor query and nothing else (repaints are counted and must stay 0).
#include "commandbox/CommandBox.h"
#include "platform/control/Container.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tavelo;
namespace gdi = platform::gdi;
namespace ui = platform::ui;

// A 32 x 32 icon with a transparent quarter, or a 32 x 32 bitmap.
std::shared_ptr<gdi::StdPicture> Picture32(bool icon) {
    gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = 32;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    gdi::HBITMAP image = gdi::CreateDIBSection(gdi::HDC{}, &info, 0, &bits, nullptr, 0);
    auto* p = static_cast<std::uint8_t*>(bits);
    for (int i = 0; i < 32 * 32 * 3; ++i)
        p[i] = static_cast<std::uint8_t>(i * 7);
    if (!icon) return gdi::StdPicture::FromBitmap(image);
    gdi::HBITMAP mask = gdi::CreateDIBSection(gdi::HDC{}, &info, 0, &bits, nullptr, 0);
    p = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16 * 3; ++x)
            p[y * 96 + x] = 255;
    gdi::ICONINFO ii;
    ii.hbmColor = image;
    ii.hbmMask = mask;
    gdi::HICON handle = gdi::CreateIconIndirect(&ii);
    gdi::DeleteObject(image);
    gdi::DeleteObject(mask);
    return gdi::StdPicture::FromIcon(handle);
}

struct Scene {
    Scene() {
        ui::ResetWindowSystem();
        form = std::make_unique<platform::control::Container>();
        form->Show();
        box = commandbox::CommandBox::Create();
        form->AddControl(box, "Tavelo.CommandBox", "CommandBox1", 150, 150, 120 * 15, 40 * 15);
        box->setText("&Ok");
        ui::DoEvents();
    }
    ~Scene() {
        form.reset();
        box.reset();
    }
    std::unique_ptr<platform::control::Container> form;
    std::shared_ptr<commandbox::CommandBox> box;
};

void BM_Redraw120x40WithPicture32(benchmark::State& state) {
    Scene scene;
    scene.box->setPicture(Picture32(false));
    for (auto _ : state)
        scene.box->Redraw();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Redraw120x40WithPicture32);

void BM_PreparePicturesOfIcon32(benchmark::State& state) {
    Scene scene;
    scene.box->setUseMaskColor(true);
    scene.box->setPicture(Picture32(true));
    for (auto _ : state)
        scene.box->PreparePictures();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreparePicturesOfIcon32);

void BM_HoverTickThatChangesNothing(benchmark::State& state) {
    Scene scene;
    scene.box->setPicture(Picture32(false));
    ui::POINT p{60, 20};
    ui::ClientToScreen(scene.box->UserControl.hWnd(), &p);
    ui::InjectMouseMove(p.x, p.y);
    ui::DoEvents();
    if (scene.box->State() != commandbox::CommandBox::StateHot) {
        state.SkipWithError("the mouse does not reach the button");
        return;
    }
    const auto before = scene.box->RedrawCount();
    for (auto _ : state)
        scene.box->TimerProc_Timer();
    state.counters["repaints"] = static_cast<double>(scene.box->RedrawCount() - before);
    if (scene.box->RedrawCount() != before) state.SkipWithError("an idle tick repainted");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HoverTickThatChangesNothing);

} // namespace

BENCHMARK_MAIN();
