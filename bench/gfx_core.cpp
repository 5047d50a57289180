// Whole-frame colour operations of the raster surface on a 1920 x 1080 24-bit frame, each
// printed as a ratio to a memcpy of the same frame measured in the same run, and the
// progress bar's redraw pattern in redraws per second.
//
// OpenCV's nearest operations run beside them when the build links OpenCV and defines
// TAVELO_HAVE_OPENCV (single-threaded).
#include "gfx/ReferenceMode.h"
#include "gfx/clsGFX_2D.h"
#include "platform/gdi/Gdi.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#if defined(TAVELO_HAVE_OPENCV) && __has_include(<opencv2/core.hpp>)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#define GFX_BENCH_OPENCV 1
#endif

namespace {

using tavelo::gfx::clsGFX_2D;
using tavelo::gfx::PixelView;
namespace gdi = tavelo::platform::gdi;

constexpr int kWidth = 1920, kHeight = 1080;

// A full-HD surface of seeded noise, made once.
clsGFX_2D& Frame() {
    static clsGFX_2D* frame = [] {
        auto* s = new clsGFX_2D;
        s->Create(kWidth, kHeight);
        PixelView v;
        s->Data_Get(v);
        std::mt19937 gen(7);
        for (int r = 0; r < v.Rows(); ++r) {
            std::uint8_t* row = v.Row(r);
            for (int i = 0; i < v.Columns(); ++i)
                row[i] = static_cast<std::uint8_t>(gen());
        }
        s->Data_Release(v);
        return s;
    }();
    return *frame;
}

std::size_t FrameBytes() {
    return static_cast<std::size_t>(Frame().Get_BytesPerScanLine()) * kHeight;
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> a(FrameBytes(), 1), b(FrameBytes(), 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * a.size()));
}

// Runs one operation on the frame inside an open session, as a caller that owns one would.
template <class F> void RunOnFrame(benchmark::State& state, F op) {
    tavelo::gfx::SetReferenceLoops(state.range(0) != 0);
    clsGFX_2D& s = Frame();
    s.Draw_StartSession();
    for (auto _ : state) {
        op(s);
        benchmark::ClobberMemory();
    }
    s.Draw_EndSession();
    tavelo::gfx::SetReferenceLoops(false);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FrameBytes()));
}

void BM_Color_Fill(benchmark::State& state) {
    RunOnFrame(state, [](clsGFX_2D& s) { s.Color_Fill(0x204080); });
}
void BM_Color_Invert(benchmark::State& state) {
    RunOnFrame(state, [](clsGFX_2D& s) { s.Color_Invert(); });
}
void BM_Color_Gray(benchmark::State& state) {
    RunOnFrame(state, [](clsGFX_2D& s) { s.Color_Gray(0x00FF00, true); });
}
void BM_Color_FadeTo(benchmark::State& state) {
    RunOnFrame(state, [](clsGFX_2D& s) { s.Color_FadeTo(0x00FF00, 0xC0C0C0, 1.0); });
}
void BM_Color_ChannelComponent0(benchmark::State& state) {
    RunOnFrame(state, [](clsGFX_2D& s) { s.Color_ChannelComponent(0); });
}
void BM_Color_HSLRoundTrip(benchmark::State& state) {
    RunOnFrame(state, [](clsGFX_2D& s) {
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

#ifdef GFX_BENCH_OPENCV
cv::Mat& CvFrame() {
    static cv::Mat m(kHeight, kWidth, CV_8UC3, cv::Scalar(10, 200, 30));
    return m;
}
void BM_OpenCV_bitwise_not(benchmark::State& state) {
    cv::setNumThreads(1);
    cv::Mat out;
    for (auto _ : state)
        cv::bitwise_not(CvFrame(), out);
}
void BM_OpenCV_cvtColor_Gray(benchmark::State& state) {
    cv::setNumThreads(1);
    cv::Mat out;
    for (auto _ : state)
        cv::cvtColor(CvFrame(), out, cv::COLOR_BGR2GRAY);
}
void BM_OpenCV_HLS_RoundTrip(benchmark::State& state) {
    cv::setNumThreads(1);
    cv::Mat hls, back;
    for (auto _ : state) {
        cv::cvtColor(CvFrame(), hls, cv::COLOR_BGR2HLS);
        cv::cvtColor(hls, back, cv::COLOR_HLS2BGR);
    }
}
BENCHMARK(BM_OpenCV_bitwise_not)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_cvtColor_Gray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_HLS_RoundTrip)->Unit(benchmark::kMillisecond);
#endif

// Argument 0: the fast loops; 1: the plain step-by-step loops.
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color_Fill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color_Invert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color_Gray)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color_FadeTo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color_ChannelComponent0)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color_HSLRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressBarRedraw)->Unit(benchmark::kMicrosecond);

// Prints every run as usual, then each run's time as a ratio to memcpy's.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times_.emplace_back(run.benchmark_name(),
                                    run.GetAdjustedRealTime() * Multiplier(run.time_unit));
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double memcpyTime = 0;
        for (const auto& [name, t] : times_)
            if (name == "BM_Memcpy") memcpyTime = t;
        if (memcpyTime <= 0) return;
        std::printf("\nRatio to memcpy of the frame (%.3f ms) in this run:\n", memcpyTime * 1e3);
        for (const auto& [name, t] : times_) {
            if (name.rfind("BM_ProgressBarRedraw", 0) == 0)
                std::printf("  %-36s %10.0f redraws/s\n", name.c_str(), 1.0 / t);
            else
                std::printf("  %-36s %8.2fx\n", name.c_str(), t / memcpyTime);
        }
    }

  private:
    static double Multiplier(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-9;
        case benchmark::kMicrosecond:
            return 1e-6;
        case benchmark::kMillisecond:
            return 1e-3;
        default:
            return 1.0;
        }
    }
    std::vector<std::pair<std::string, double>> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
