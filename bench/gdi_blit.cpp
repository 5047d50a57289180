// Block transfers on a full-HD 24-bit bitmap, beside a plain memcpy of the same bytes.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace tavelo::platform::gdi;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// One memory bitmap selected into its own device context, its pixels reachable both through `dc`
// and directly through `bits`.
struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    std::uint8_t* bits = nullptr;
    explicit Surface(int bpp = 24) {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = kHeight;
        info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
        void* p = nullptr;
        bitmap = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<std::uint8_t*>(p);
        dc = CreateCompatibleDC(HDC{});
        // The bitmap selected before is kept, because the destructor has to put it back.
        previous = SelectObject(dc, bitmap);
        // Every surface gets the same bytes, so source and destination start equal. With SRCINVERT
        // the destination therefore turns to zero on the first pass and back into the source on
        // the second.
        for (std::size_t i = 0; i < Bytes(); ++i)
            bits[i] = static_cast<std::uint8_t>(i * 7);
    }
    static std::size_t Bytes() {
        // Rows are rounded up to 4 bytes; 1920 * 3 = 5760 already fits, giving 5760 * 1080 =
        // 6220800. The size is that of 24 bits whatever `bpp` is, so on a 32-bit surface the fill
        // covers the first three quarters.
        return static_cast<std::size_t>(((kWidth * 3 + 3) & ~3) * kHeight);
    }
    ~Surface() {
        // A bitmap must leave its device context before it can be deleted.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

void Memcpy(benchmark::State& state) {
    Surface a, b;
    for (auto _ : state) {
        std::memcpy(b.bits, a.bits, Surface::Bytes());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Surface::Bytes()));
}

void Blit(benchmark::State& state, DWORD rop) {
    Surface a, b;
    const HBRUSH brush = CreateSolidBrush(0x336699);
    // Operations with a pattern take it from the destination's brush; SRCCOPY and SRCINVERT ignore
    // it.
    SelectObject(b.dc, brush);
    for (auto _ : state) {
        BitBlt(b.dc, 0, 0, kWidth, kHeight, a.dc, 0, 0, rop);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Surface::Bytes()));
    // The stock brush releases ours for deletion, while `b` and its context still exist.
    SelectObject(b.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

// The same with the 16-byte kernels only, as on processors without AVX2.
void BlitBaseline(benchmark::State& state, DWORD rop) {
    tavelo::platform::gdi::detail::ForceBaselineRasterOps(true);
    Blit(state, rop);
    tavelo::platform::gdi::detail::ForceBaselineRasterOps(false);
}

void BlitConvert(benchmark::State& state) {
    Surface a(24), b(32);
    for (auto _ : state) {
        BitBlt(b.dc, 0, 0, kWidth, kHeight, a.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    // Counts the 24-bit source bytes, not the larger 32-bit output, so the rate compares with the
    // other benchmarks.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Surface::Bytes()));
}

} // namespace

BENCHMARK(Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blit, SRCCOPY, SRCCOPY)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blit, SRCINVERT, SRCINVERT)->Unit(benchmark::kMicrosecond);
// Pattern, source and destination together: D = (P & (S ^ D)) ^ D, "PSDPxax".
BENCHMARK_CAPTURE(Blit, PSDPxax, 0x00B8074A)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlitBaseline, PSDPxax, 0x00B8074A)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitConvert)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
