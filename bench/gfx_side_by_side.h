#pragma once
// What the raster benchmarks share, so that a ratio cannot flatter either side:
//  - every run of an operation starts from the same seeded noise, copied in outside the
//    timing (operations change their surface in place);
//  - a peer runs beside an operation under the name "operation~peer" and does the same work;
//  - rounds of all benchmarks are interleaved at random and repeated, and every figure is
//    the median of its rounds: ratios to the peer and to a memcpy of the frame come from
//    medians of the same run.
// Pin the process to one core (taskset -c N) when the machine is shared.
#include "gfx/clsGFX_2D.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(TAVELO_HAVE_OPENCV) &&                                                                 \
    __has_include(<opencv2/core.hpp>) && __has_include(<opencv2/imgproc.hpp>)
#include <opencv2/core.hpp>
#define TAVELO_BENCH_OPENCV 1
#endif

namespace tavelo::bench {

using gfx::clsGFX_2D;
using gfx::PixelView;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920, kHeight = 1080;

inline std::size_t SurfaceBytes(const clsGFX_2D& s) {
    return static_cast<std::size_t>(s.Get_BytesPerScanLine()) *
           static_cast<std::size_t>(s.Get_Height());
}

// A 24-bit surface of seeded noise. TAVELO_BENCH_FRAME names a raw file of width x height
// blue-green-red pixels, rows top first, to use instead (the Python peer script passes the
// frame it hands its own peer).
inline std::unique_ptr<clsGFX_2D> NoiseFrame(int width = kWidth, int height = kHeight) {
    auto s = std::make_unique<clsGFX_2D>();
    s->Create(width, height, 24);
    PixelView view;
    s->Data_Get(view);
    std::vector<std::uint8_t> raw;
    if (const char* path = std::getenv("TAVELO_BENCH_FRAME")) {
        std::ifstream in(path, std::ios::binary);
        raw.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    if (raw.size() == rowBytes * static_cast<std::size_t>(height)) {
        for (int r = 0; r < height; ++r)
            std::memcpy(view.Row(r), raw.data() + static_cast<std::size_t>(r) * rowBytes, rowBytes);
    } else {
        std::mt19937 gen(42);
        for (int r = 0; r < view.Rows(); ++r)
            for (int i = 0; i < view.Columns(); ++i)
                view(i, r) = static_cast<std::uint8_t>(gen());
    }
    s->Data_Release(view);
    return s;
}

// The same frame, made once per size.
inline const clsGFX_2D& SharedFrame(int width = kWidth, int height = kHeight) {
    static std::map<std::pair<int, int>, std::unique_ptr<clsGFX_2D>> frames;
    auto& f = frames[{width, height}];
    if (!f) f = NoiseFrame(width, height);
    return *f;
}

// Times `op` on a copy of the shared frame taken before each run; only `op` is timed.
template <class Op> void TimeOnFrame(benchmark::State& state, int width, int height, Op op) {
    const clsGFX_2D& source = SharedFrame(width, height);
    clsGFX_2D work;
    double total = 0;
    for (auto _ : state) {
        // An operation may have replaced the surface (resampling adopts its result).
        if (work.Get_Width() != width || work.Get_Height() != height)
            work.Create(width, height, 24);
        std::memcpy(work.Get_ptrDIBSection(), source.Get_ptrDIBSection(), SurfaceBytes(source));
        const auto t0 = Clock::now();
        op(work);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(seconds);
        total += seconds;
        benchmark::DoNotOptimize(work.Get_ptrDIBSection());
    }
    state.counters["ns/pixel"] = total * 1e9 / static_cast<double>(state.iterations()) /
                                 (static_cast<double>(width) * height);
}

// Times `op` (given a buffer that starts as the shared frame) with manual time, so that a
// peer's reset before each run is not counted either.
template <class Reset, class Op> void TimePeer(benchmark::State& state, Reset reset, Op op) {
    for (auto _ : state) {
        reset();
        const auto t0 = Clock::now();
        op();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}

inline void RegisterMemcpy() {
    benchmark::RegisterBenchmark(
        "memcpy",
        [](benchmark::State& state) {
            const clsGFX_2D& s = SharedFrame();
            std::vector<std::uint8_t> to(SurfaceBytes(s));
            for (auto _ : state) {
                const auto t0 = Clock::now();
                std::memcpy(to.data(), s.Get_ptrDIBSection(), to.size());
                benchmark::ClobberMemory();
                state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
            }
        })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

template <class F> void RegisterTimed(const std::string& name, F body) {
    benchmark::RegisterBenchmark(name.c_str(), body)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

#ifdef TAVELO_BENCH_OPENCV
// An OpenCV peer, single-threaded, given a buffer that like the surface holds the shared
// frame again before each run (same rows, same order) and an output kept between runs
// (a peer that makes its own output ignores it).
template <class Op>
void Peer(const std::string& name, Op op, int width = kWidth, int height = kHeight) {
    RegisterTimed(name, [op, width, height](benchmark::State& state) {
        cv::setNumThreads(1);
        const clsGFX_2D& frame = SharedFrame(width, height);
        cv::Mat shared(height, width, CV_8UC3, frame.Get_ptrDIBSection(),
                       static_cast<std::size_t>(frame.Get_BytesPerScanLine()));
        cv::Mat src = shared.clone(), dst;
        TimePeer(
            state, [&] { shared.copyTo(src); }, [&] { op(src, dst); });
    });
}
#endif

// Prints the usual lines, then every median as a multiple of the median memcpy and every
// "operation~peer" as the operation's median over the peer's.
class SideBySideReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) *
                    1e3; // milliseconds
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto memcpy = medians_.find("memcpy");
        if (memcpy != medians_.end() && memcpy->second > 0) {
            std::printf("\nMedian as a multiple of the median memcpy of a 1920 x 1080 frame "
                        "(%.3f ms):\n",
                        memcpy->second);
            for (const auto& [name, t] : medians_)
                std::printf("  %-48s %8.2f x memcpy\n", name.c_str(), t / memcpy->second);
        }
        std::printf("\nOperation over peer, medians of the same run:\n");
#ifndef TAVELO_BENCH_OPENCV
        std::printf("  (no OpenCV in this build: scripts/install-deps --bench installs it)\n");
#endif
        for (const auto& [name, t] : medians_) {
            const auto tilde = name.find('~');
            if (tilde == std::string::npos) continue;
            const auto ours = medians_.find(name.substr(0, tilde));
            if (ours == medians_.end() || t <= 0) continue;
            std::printf("  %-48s %8.2f (%.3f ms / %.3f ms)\n", name.c_str(), ours->second / t,
                        ours->second, t);
        }
    }

  private:
    std::map<std::string, double> medians_;
};

// Runs the registered benchmarks with interleaved, repeated rounds unless the command line
// says otherwise, reporting medians.
inline int RunSideBySide(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string minTime = "--benchmark_min_time=0.05";
    bool chosen = false;
    for (int i = 1; i < argc; ++i)
        chosen = chosen || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!chosen) {
        args.insert(args.begin() + 1,
                    {repetitions.data(), interleave.data(), aggregates.data(), minTime.data()});
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    SideBySideReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace tavelo::bench
