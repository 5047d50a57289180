// Histograms, halftones, transforms, filters on a 1920 x 1080 24-bit frame, each reported as
// a multiple of one memcpy of that frame timed in the same run (x_memcpy); the effects on
// 640 x 480 as frames per second. Run with --benchmark_filter to pick a few.
#include "gfx/clsGFX_2D.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#if defined(TAVELO_HAVE_OPENCV) &&                                                                 \
    __has_include(<opencv2/core.hpp>) && __has_include(<opencv2/imgproc.hpp>)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#define TAVELO_BENCH_OPENCV 1
#endif

using tavelo::gfx::clsGFX_2D;
using tavelo::gfx::PixelView;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

std::unique_ptr<clsGFX_2D> Frame(int width = kWidth, int height = kHeight) {
    auto s = std::make_unique<clsGFX_2D>();
    s->Create(width, height, 24);
    std::mt19937 gen(42);
    PixelView view;
    s->Data_Get(view);
    // Smooth structure with some noise, closer to a photograph than pure noise.
    for (int r = 0; r < view.Rows(); ++r)
        for (int i = 0; i < view.Columns(); ++i)
            view(i, r) = static_cast<std::uint8_t>((i / 3 + r) / 12 + (i % 3) * 60 + (gen() & 31));
    s->Data_Release(view);
    return s;
}

std::size_t FrameBytes(clsGFX_2D& s) {
    return static_cast<std::size_t>(s.Get_BytesPerScanLine()) *
           static_cast<std::size_t>(s.Get_Height());
}

// The seconds one memcpy of the 1920 x 1080 frame takes: the fastest of many.
double MemcpySeconds() {
    static const double seconds = [] {
        auto s = Frame();
        std::vector<std::uint8_t> to(FrameBytes(*s));
        double best = 1e9;
        for (int i = 0; i < 200; ++i) {
            const auto t0 = Clock::now();
            std::memcpy(to.data(), s->Get_ptrDIBSection(), to.size());
            benchmark::DoNotOptimize(to.data());
            best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
        }
        return best;
    }();
    return seconds;
}

// Times `op` on a surface reset from `source` before every run (the reset is not timed).
template <class Op> void TimeOnFrame(benchmark::State& state, clsGFX_2D& source, Op op) {
    auto work = std::make_unique<clsGFX_2D>();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (work->Get_Width() != source.Get_Width() || work->Get_Height() != source.Get_Height())
            work->Create(source.Get_Width(), source.Get_Height(), 24);
        std::memcpy(work->Get_ptrDIBSection(), source.Get_ptrDIBSection(), FrameBytes(source));
        state.ResumeTiming();
        const auto t0 = Clock::now();
        op(*work);
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(work->Get_ptrDIBSection());
    }
    state.counters["x_memcpy"] = total / static_cast<double>(state.iterations()) / MemcpySeconds();
}

void BM_Memcpy(benchmark::State& state) {
    auto s = Frame();
    std::vector<std::uint8_t> to(FrameBytes(*s));
    for (auto _ : state) {
        std::memcpy(to.data(), s->Get_ptrDIBSection(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.counters["x_memcpy"] = 1.0;
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

template <class Op>
void Register(const char* name, Op op, int width = kWidth, int height = kHeight) {
    benchmark::RegisterBenchmark(name, [op, width, height](benchmark::State& state) {
        auto source = Frame(width, height);
        TimeOnFrame(state, *source, op);
    })->Unit(benchmark::kMillisecond);
}

std::array<std::int32_t, 256> g_h1, g_h2, g_h3;

void RegisterSurfaceBenchmarks() {
    Register("Filter_StandardFilter/3x3", [](clsGFX_2D& s) { s.Filter_StandardFilter(0); });
    Register("Filter_StandardFilter/5x5", [](clsGFX_2D& s) { s.Filter_StandardFilter(1); });
    Register("Filter_StandardFilter/sharpen3x3", [](clsGFX_2D& s) { s.Filter_StandardFilter(4); });
    Register("Filter_Smoothing/cross", [](clsGFX_2D& s) { s.Filter_Smoothing(true); });
    Register("Filter_Smoothing/square", [](clsGFX_2D& s) { s.Filter_Smoothing(false); });
    Register("Image_Resample/3840x2160", [](clsGFX_2D& s) { s.Image_Resample(3840, 2160); });
    Register("Image_Resample/960x540", [](clsGFX_2D& s) { s.Image_Resample(960, 540); });
    Register("Image_FlipX", [](clsGFX_2D& s) { s.Image_FlipX(); });
    Register("Image_FlipY", [](clsGFX_2D& s) { s.Image_FlipY(); });
    Register(
        "Image_Rotate/1080x1080", [](clsGFX_2D& s) { s.Image_Rotate(); }, 1080, 1080);
    Register("Color_GetIstogram/0", [](clsGFX_2D& s) { s.Color_GetIstogram(0, g_h1, g_h2, g_h3); });
    Register("Color_GetIstogram/3", [](clsGFX_2D& s) { s.Color_GetIstogram(3, g_h1, g_h2, g_h3); });
    Register("Color_EqualizeIstogram/0", [](clsGFX_2D& s) { s.Color_EqualizeIstogram(0); });
    Register("Color_Halftone_ErrorDiffusion/color",
             [](clsGFX_2D& s) { s.Color_Halftone_ErrorDiffusion(true); });
    Register("Color_Halftone_Dithering/color",
             [](clsGFX_2D& s) { s.Color_Halftone_Dithering(true); });
}

// ---- effects on 640 x 480, frames per second ----

void BM_Effect_Fire(benchmark::State& state) {
    clsGFX_2D surface, mask, fire;
    surface.Create(640, 480), mask.Create(640, 480), fire.Create(640, 480);
    const std::int32_t key = 255 + 65536 * 255;
    mask.Color_Fill(key);
    fire.Draw_StartSession();
    for (int x = 0; x < 640; ++x)
        fire.Draw_Pixel(x, 0, 255 + 256 * 220);
    fire.Draw_EndSession();
    surface.GFX2D_SetRandomSeed(1);
    for (auto _ : state)
        surface.Effect_Fire(0, 0, 20, mask, key, fire);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Effect_Fire)->Unit(benchmark::kMillisecond);

void BM_Effect_Water(benchmark::State& state) {
    clsGFX_2D surface;
    auto original = Frame(640, 480);
    surface.Create(640, 480);
    surface.Effect_CalculateDist(*original);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // A centre that moves every 16 frames: the copy of the original is part of the cost.
        surface.Effect_Water(*original, 320 + (frame / 16) % 7, 240, 0.5, 0.02);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Effect_Water)->Unit(benchmark::kMillisecond);

void BM_Effect_Particle200(benchmark::State& state) {
    clsGFX_2D surface;
    surface.Create(640, 480);
    surface.GFX2D_SetRandomSeed(2);
    surface.Effect_ParticleAdd(2, 2, 320, 400, 199);
    int frame = 0;
    for (auto _ : state) {
        surface.Effect_Particle(2, 2, -1);
        if (++frame % 64 == 0)
            surface.Effect_ParticleAdd(2, 2, 320, 400, 199); // refill retired slots
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Effect_Particle200)->Unit(benchmark::kMillisecond);

#ifdef TAVELO_BENCH_OPENCV
// The nearest OpenCV operations on the same frame, single-threaded.
void RegisterOpenCvBenchmarks() {
    cv::setNumThreads(1);
    auto run = [](const char* name, auto op) {
        benchmark::RegisterBenchmark(name, [op](benchmark::State& state) {
            auto frame = Frame();
            cv::Mat src(kHeight, kWidth, CV_8UC3, frame->Get_ptrDIBSection(),
                        frame->Get_BytesPerScanLine());
            cv::Mat dst;
            double total = 0;
            for (auto _ : state) {
                const auto t0 = Clock::now();
                op(src, dst);
                total += std::chrono::duration<double>(Clock::now() - t0).count();
            }
            state.counters["x_memcpy"] =
                total / static_cast<double>(state.iterations()) / MemcpySeconds();
        })->Unit(benchmark::kMillisecond);
    };
    run("opencv/filter2D3x3",
        [](cv::Mat& s, cv::Mat& d) { cv::filter2D(s, d, -1, cv::Mat::ones(3, 3, CV_32F) / 9); });
    run("opencv/filter2D5x5",
        [](cv::Mat& s, cv::Mat& d) { cv::filter2D(s, d, -1, cv::Mat::ones(5, 5, CV_32F) / 25); });
    run("opencv/medianBlur3", [](cv::Mat& s, cv::Mat& d) { cv::medianBlur(s, d, 3); });
    run("opencv/resize3840",
        [](cv::Mat& s, cv::Mat& d) { cv::resize(s, d, cv::Size(3840, 2160)); });
    run("opencv/resize960", [](cv::Mat& s, cv::Mat& d) { cv::resize(s, d, cv::Size(960, 540)); });
    run("opencv/flipX", [](cv::Mat& s, cv::Mat& d) { cv::flip(s, d, 1); });
    run("opencv/flipY", [](cv::Mat& s, cv::Mat& d) { cv::flip(s, d, 0); });
    run("opencv/rotate1080", [](cv::Mat& s, cv::Mat& d) {
        cv::rotate(s(cv::Rect(0, 0, 1080, 1080)), d, cv::ROTATE_90_COUNTERCLOCKWISE);
    });
    run("opencv/calcHist1", [](cv::Mat& s, cv::Mat& d) {
        const int channels[] = {2};
        const int bins[] = {256};
        const float range[] = {0, 256};
        const float* ranges[] = {range};
        cv::calcHist(&s, 1, channels, cv::Mat(), d, 1, bins, ranges);
    });
    static cv::Mat red; // one channel, extracted outside the timing
    run("opencv/equalizeHist", [](cv::Mat& s, cv::Mat& d) {
        if (red.empty()) cv::extractChannel(s, red, 2);
        cv::equalizeHist(red, d);
    });
}
#endif

} // namespace

int main(int argc, char** argv) {
    RegisterSurfaceBenchmarks();
#ifdef TAVELO_BENCH_OPENCV
    RegisterOpenCvBenchmarks();
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MemcpySeconds();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
