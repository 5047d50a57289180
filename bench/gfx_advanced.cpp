// Filters, resampling, transforms, histograms and halftones of the raster surface on seeded
// noise, each beside its OpenCV counterpart (single-threaded, same frame, same work) when
// the build has OpenCV; the effects on 640 x 480 as frames per second. Error diffusion's
// peer is Pillow, timed by bench/gfx_halftone_peer.py. Run with --benchmark_filter to pick a
// few, under taskset -c N on a shared machine.
#include "gfx_side_by_side.h"

#include <array>

#ifdef TAVELO_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace tavelo::bench;

template <class Op>
void Ours(const std::string& name, Op op, int width = kWidth, int height = kHeight) {
    RegisterTimed(name, [op, width, height](benchmark::State& state) {
        TimeOnFrame(state, width, height, op);
    });
}

std::array<std::int32_t, 256> g_h1, g_h2, g_h3;

void RegisterSurfaceBenchmarks() {
    RegisterMemcpy();
    Ours("Filter_StandardFilter/3x3", [](clsGFX_2D& s) { s.Filter_StandardFilter(0); });
    Ours(
        "Filter_StandardFilter/3x3/480p", [](clsGFX_2D& s) { s.Filter_StandardFilter(0); }, 640,
        480);
    Ours(
        "Filter_StandardFilter/3x3/4K", [](clsGFX_2D& s) { s.Filter_StandardFilter(0); }, 3840,
        2160);
    Ours("Filter_StandardFilter/5x5", [](clsGFX_2D& s) { s.Filter_StandardFilter(1); });
    Ours("Filter_StandardFilter/sharpen3x3", [](clsGFX_2D& s) { s.Filter_StandardFilter(4); });
    Ours("Filter_Smoothing/cross", [](clsGFX_2D& s) { s.Filter_Smoothing(true); });
    Ours("Filter_Smoothing/square", [](clsGFX_2D& s) { s.Filter_Smoothing(false); });
    Ours("Image_Resample/3840x2160", [](clsGFX_2D& s) { s.Image_Resample(3840, 2160); });
    Ours("Image_Resample/960x540", [](clsGFX_2D& s) { s.Image_Resample(960, 540); });
    Ours("Image_FlipX", [](clsGFX_2D& s) { s.Image_FlipX(); });
    Ours("Image_FlipY", [](clsGFX_2D& s) { s.Image_FlipY(); });
    Ours(
        "Image_Rotate/1080x1080", [](clsGFX_2D& s) { s.Image_Rotate(); }, 1080, 1080);
    Ours("Color_GetIstogram/0", [](clsGFX_2D& s) { s.Color_GetIstogram(0, g_h1, g_h2, g_h3); });
    Ours("Color_GetIstogram/3", [](clsGFX_2D& s) { s.Color_GetIstogram(3, g_h1, g_h2, g_h3); });
    Ours("Color_EqualizeIstogram/0", [](clsGFX_2D& s) { s.Color_EqualizeIstogram(0); });
    Ours("Color_Halftone_ErrorDiffusion/color",
         [](clsGFX_2D& s) { s.Color_Halftone_ErrorDiffusion(true); });
    Ours("Color_Halftone_ErrorDiffusion/mono",
         [](clsGFX_2D& s) { s.Color_Halftone_ErrorDiffusion(false); });
    Ours("Color_Halftone_Dithering/color", [](clsGFX_2D& s) { s.Color_Halftone_Dithering(true); });
}

#ifdef TAVELO_BENCH_OPENCV
void RegisterOpenCvBenchmarks() {
    const auto box = [](int n) {
        return [n](cv::Mat& s, cv::Mat& d) { cv::blur(s, d, cv::Size(n, n)); };
    };
    Peer("Filter_StandardFilter/3x3~blur", box(3));
    Peer("Filter_StandardFilter/3x3/480p~blur", box(3), 640, 480);
    Peer("Filter_StandardFilter/3x3/4K~blur", box(3), 3840, 2160);
    Peer("Filter_StandardFilter/5x5~blur", box(5));
    Peer("Filter_StandardFilter/sharpen3x3~filter2D", [](cv::Mat& s, cv::Mat& d) {
        static const cv::Mat k =
            (cv::Mat_<float>(3, 3) << -1, -1, -1, -1, 15, -1, -1, -1, -1) / 7.0f;
        cv::filter2D(s, d, -1, k);
    });
    const auto median = [](cv::Mat& s, cv::Mat& d) { cv::medianBlur(s, d, 3); };
    Peer("Filter_Smoothing/cross~medianBlur3", median);
    Peer("Filter_Smoothing/square~medianBlur3", median);
    // Our resampling makes its result fresh every time; the peer both ways.
    for (const auto& [name, size] :
         {std::pair{std::string("Image_Resample/3840x2160"), cv::Size(3840, 2160)},
          std::pair{std::string("Image_Resample/960x540"), cv::Size(960, 540)}}) {
        Peer(name + "~resize/reused",
             [size](cv::Mat& s, cv::Mat& d) { cv::resize(s, d, size, 0, 0, cv::INTER_LINEAR); });
        Peer(name + "~resize/fresh", [size](cv::Mat& s, cv::Mat&) {
            cv::Mat d;
            cv::resize(s, d, size, 0, 0, cv::INTER_LINEAR);
            benchmark::DoNotOptimize(d.data);
        });
    }
    // Both mirror in place, as ours does.
    Peer("Image_FlipX~flip", [](cv::Mat& s, cv::Mat&) { cv::flip(s, s, 1); });
    Peer("Image_FlipY~flip", [](cv::Mat& s, cv::Mat&) { cv::flip(s, s, 0); });
    // Our quarter turn moves memory pixel (y, n - 1 - x) to (x, y): clockwise as OpenCV sees
    // the rows.
    Peer(
        "Image_Rotate/1080x1080~rotate",
        [](cv::Mat& s, cv::Mat& d) { cv::rotate(s, d, cv::ROTATE_90_CLOCKWISE); }, 1080, 1080);
    const auto histogram = [](cv::Mat& s, cv::Mat& d, int channel) {
        const int channels[] = {channel};
        const int bins[] = {256};
        const float range[] = {0, 256};
        const float* ranges[] = {range};
        cv::calcHist(&s, 1, channels, cv::Mat(), d, 1, bins, ranges);
    };
    Peer("Color_GetIstogram/0~calcHist", [=](cv::Mat& s, cv::Mat& d) { histogram(s, d, 2); });
    Peer("Color_GetIstogram/3~calcHist", [=](cv::Mat& s, cv::Mat& d) {
        for (int c : {2, 1, 0})
            histogram(s, d, c);
    });
    // Equalising one channel of a colour frame in place takes it out and puts it back.
    Peer("Color_EqualizeIstogram/0~equalizeHist", [](cv::Mat& s, cv::Mat& d) {
        static cv::Mat red, equal;
        cv::extractChannel(s, red, 2);
        cv::equalizeHist(red, equal);
        cv::insertChannel(equal, s, 2);
        (void)d;
    });
}
#endif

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
    auto original = NoiseFrame(640, 480);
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

} // namespace

int main(int argc, char** argv) {
    RegisterSurfaceBenchmarks();
#ifdef TAVELO_BENCH_OPENCV
    RegisterOpenCvBenchmarks();
#endif
    return RunSideBySide(argc, argv);
}
