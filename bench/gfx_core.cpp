// Whole-frame colour operations of the raster surface on seeded noise, each beside its
// OpenCV counterpart when the build has OpenCV (single-threaded, same frame, same work), and
// the progress bar's redraw pattern in redraws per second.
#include "gfx/ReferenceMode.h"
#include "gfx_side_by_side.h"
#include "platform/gdi/Gdi.h"

#ifdef TAVELO_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace tavelo::bench;
namespace gdi = tavelo::platform::gdi;

// Our operation, with the fast loops and with the plain step-by-step ones ("/plain").
template <class Op> void Ours(const std::string& name, Op op) {
    for (const bool plain : {false, true})
        RegisterTimed(name + (plain ? "/plain" : ""), [op, plain](benchmark::State& state) {
            tavelo::gfx::SetReferenceLoops(plain);
            TimeOnFrame(state, kWidth, kHeight, [&](clsGFX_2D& s) {
                s.Draw_StartSession();
                op(s);
                s.Draw_EndSession();
            });
            tavelo::gfx::SetReferenceLoops(false);
        });
}

void RegisterColourBenchmarks() {
    RegisterMemcpy();
    Ours("Color_Fill", [](clsGFX_2D& s) { s.Color_Fill(0x204080); });
    Ours("Color_Invert", [](clsGFX_2D& s) { s.Color_Invert(); });
    Ours("Color_Gray", [](clsGFX_2D& s) { s.Color_Gray(0x00FF00, true); });
    Ours("Color_FadeTo", [](clsGFX_2D& s) { s.Color_FadeTo(0x00FF00, 0xC0C0C0, 1.0); });
    Ours("Color_ChannelComponent0", [](clsGFX_2D& s) { s.Color_ChannelComponent(0); });
    Ours("Color_HSLRoundTrip", [](clsGFX_2D& s) {
        s.Color_ConvertRGBToHSL();
        s.Color_ConvertHSLToRGB();
    });
}

// The progress bar's redraw: a fresh surface, a fill, one line per pixel column, a copy out.
void BM_ProgressBarRedraw(benchmark::State& state) {
    const gdi::HDC target = gdi::CreateCompatibleDC(gdi::HDC{});
    gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = 401;
    info.bmiHeader.biHeight = 25;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    const gdi::HBITMAP bitmap =
        gdi::CreateDIBSection(target, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    const gdi::HGDIOBJ previous = gdi::SelectObject(target, bitmap);
    for (auto _ : state) {
        clsGFX_2D bar;
        bar.Create(401, 25, 24);
        bar.Draw_StartSession();
        bar.Color_Fill(0xFFFFFF);
        for (std::int32_t x = 0; x < 400; ++x)
            bar.Draw_Line(x, 0, x, 24, (x * 0x010203) & 0xFFFFFF);
        bar.Draw_EndSession();
        bar.BitBlt_PaintPicture(target, 0, 0, -1, -1, 0, 0, 0xCC0020);
    }
    gdi::SelectObject(target, previous);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(target);
    state.SetItemsProcessed(state.iterations());
}

#ifdef TAVELO_BENCH_OPENCV
void RegisterOpenCvBenchmarks() {
    Peer("Color_Fill~setTo", [](cv::Mat& s, cv::Mat&) { s.setTo(cv::Scalar(0x80, 0x40, 0x20)); });
    Peer("Color_Invert~bitwise_not", [](cv::Mat& s, cv::Mat&) { cv::bitwise_not(s, s); });
    // Ours leaves the grey in all three channels.
    Peer("Color_Gray~cvtColor", [](cv::Mat& s, cv::Mat& grey) {
        cv::cvtColor(s, grey, cv::COLOR_BGR2GRAY);
        cv::cvtColor(grey, s, cv::COLOR_GRAY2BGR);
    });
    Peer("Color_HSLRoundTrip~cvtColor", [](cv::Mat& s, cv::Mat&) {
        cv::cvtColor(s, s, cv::COLOR_BGR2HLS);
        cv::cvtColor(s, s, cv::COLOR_HLS2BGR);
    });
}
#endif

BENCHMARK(BM_ProgressBarRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    RegisterColourBenchmarks();
#ifdef TAVELO_BENCH_OPENCV
    RegisterOpenCvBenchmarks();
#endif
    return RunSideBySide(argc, argv);
}
