// Text with a warm glyph cache: DrawTextExA of a 20-character single line, and measuring.
#include "platform/gdi/Gdi.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace tavelo::platform::gdi;

namespace {

struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HFONT font;
    Canvas() {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = 300;
        info.bmiHeader.biHeight = 40;
        info.bmiHeader.biBitCount = 24;
        bitmap = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        dc = CreateCompatibleDC(HDC{});
        SelectObject(dc, bitmap);
        LOGFONTA lf;
        // A negative height asks for the character height, without internal leading.
        lf.lfHeight = -11;
        std::strcpy(lf.lfFaceName, "MS Sans Serif");
        font = CreateFontIndirectA(&lf);
        SelectObject(dc, font);
        // Only the glyphs are painted, so repeated draws land on top of earlier ones without
        // clearing the background.
        SetBkMode(dc, TRANSPARENT);
    }
};

constexpr const char* kText = "Progress 42% - ready"; // 20 characters

void DrawTextSingleLine(benchmark::State& state) {
    Canvas c;
    DRAWTEXTPARAMS params;
    RECT warm{0, 0, 300, 40};
    // Draws the same text once outside the timing, so that the loop finds its glyphs cached.
    DrawTextExA(c.dc, kText, -1, &warm, DT_CENTER | DT_VCENTER | DT_SINGLELINE, &params);
    for (auto _ : state) {
        RECT r{0, 0, 300, 40};
        benchmark::DoNotOptimize(
            DrawTextExA(c.dc, kText, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, &params));
    }
    state.SetItemsProcessed(state.iterations());
}

// DT_CALCRECT measures without drawing: the text is wrapped at 80 pixels and the height is written
// into the rectangle. The ampersand is a mnemonic prefix and takes no width.
void MeasureWrapped(benchmark::State& state) {
    Canvas c;
    DRAWTEXTPARAMS params;
    for (auto _ : state) {
        // Reset on each pass, since the call changes the rectangle and the next measurement would
        // start from that result.
        RECT r{0, 0, 80, 0};
        benchmark::DoNotOptimize(DrawTextExA(c.dc, "A caption that wraps &over lines", -1, &r,
                                             DT_CALCRECT | DT_WORDBREAK, &params));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(DrawTextSingleLine);
BENCHMARK(MeasureWrapped);

BENCHMARK_MAIN();
