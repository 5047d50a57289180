// Histograms, halftones, transforms, filters and effects driven with arbitrary arguments on
// small surfaces of every depth. Runtime errors (6, 9, 11, 5) are fine; touching memory
// outside a surface is not (AddressSanitizer), and neither is any other exception.
#include "gfx/ReferenceMode.h"
#include "gfx/clsGFX_2D.h"

#include "platform/automation/RuntimeError.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using tavelo::gfx::clsGFX_2D;
using tavelo::gfx::PixelView;

namespace {

// Reads the fuzz bytes front to back without copying them, so the buffer must outlive the reader.
// No read can fail: once the bytes run out, each further one counts as 0.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::int32_t Small() { return static_cast<std::int8_t>(Byte()); } // -128..127
    // Builds the value high byte first, in unsigned arithmetic so that the shifts cannot overflow
    // a signed type. If only the byte 01 is left, the result is 0x01000000.
    std::int32_t Int() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return static_cast<std::int32_t>(v);
    }
    // Mostly small values, sometimes extreme ones.
    std::int32_t Arg() { return Byte() < 240 ? Small() : Int(); }
    // Gives -8.0 to 7.9375 in steps of a sixteenth.
    double Real() { return Small() / 16.0; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Leaves early if the surface cannot be created or viewed, and the caller does not check, so the
// steps also run on surfaces that never got pixels.
void Make(clsGFX_2D& s, Input& in) {
    static constexpr std::int32_t kDepths[] = {24, 24, 24, 8, 16, 32};
    // The width runs from 0 to 12 and is 0 only when one byte divides by 12 and the other by 8;
    // spent input therefore gives width 0 and height 1.
    const std::int32_t w = in.Byte() % 12 + (in.Byte() % 8 == 0 ? 0 : 1);
    const std::int32_t h = in.Byte() % 12 + 1;
    if (!s.Create(w, h, kDepths[in.Byte() % 6])) return;
    PixelView view;
    if (!s.Data_Get(view)) return;
    for (std::int32_t r = 0; r < view.Rows(); ++r)
        for (std::int32_t i = 0; i < view.Columns(); ++i)
            view(i, r) = in.Byte();
    s.Data_Release(view);
}

} // namespace

// The system's font matcher keeps a few hundred bytes of its configuration for good the
// first time a family is looked up (the character rain does); only our own leaks matter.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer drops leaks whose allocation stack passes through this library and still
    // reports the rest.
    return "leak:libfontconfig.so\n";
}

// What a byte means depends on all the reads before it, so adding or moving a read changes what
// saved inputs exercise.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    // The plain loops, or the fast ones in the widest vectors, at most 256 bits or 128 bits.
    const std::uint8_t loops = in.Byte();
    // All three switches are set on each run, so none carries over from the previous input. A byte
    // of 5 turns on the first and third and turns off the second.
    tavelo::gfx::SetReferenceLoops(loops & 1);
    tavelo::gfx::SetNarrowVectors(loops & 2);
    tavelo::gfx::SetVectorsAtMost256(loops & 4);
    clsGFX_2D self, other, third;
    Make(self, in);
    Make(other, in);
    Make(third, in);
    self.GFX2D_SetRandomSeed(static_cast<float>(in.Byte()));
    std::array<std::int32_t, 256> h1{}, h2{}, h3{};
    // The cap bounds the work per input. A step begun on the last byte still finishes, with zeros
    // as its arguments.
    for (int step = 0; step < 24 && !in.Empty(); ++step) {
        try {
            if (in.Byte() & 1) self.Draw_StartSession();
            // The divisor must equal the number of cases, or a new case is never reached.
            switch (in.Byte() % 21) {
            case 0:
                self.Color_GetIstogram(in.Arg(), h1, h2, h3);
                break;
            case 1:
                self.Color_EqualizeIstogram(in.Byte() % 20);
                break;
            case 2:
                self.Color_Halftone_ErrorDiffusion(in.Byte() & 1);
                break;
            case 3:
                self.Color_Halftone_Dithering(in.Byte() & 1);
                break;
            case 4:
                self.Image_FlipX();
                break;
            case 5:
                self.Image_FlipY();
                break;
            case 6:
                // Sizes from -2 to 17, so zero and negative ones are tried too.
                self.Image_Resample(in.Byte() % 20 - 2, in.Byte() % 20 - 2);
                break;
            case 7:
                self.Image_Rotate();
                break;
            case 8: {
                std::vector<std::int32_t> k(in.Byte() % 90);
                for (auto& e : k)
                    e = in.Arg();
                self.Filter_StandardFilterSetCustom(in.Byte() % 12, k, in.Arg());
                break;
            }
            case 9:
                // The remainder keeps its sign, so the filter number runs from -10 to 10; -128
                // gives -7.
                self.Filter_StandardFilter(in.Small() % 11, in.Arg());
                break;
            case 10:
                self.Filter_Smoothing(in.Byte() & 1);
                break;
            case 11:
                self.Filter_EdgeDetection();
                break;
            case 12:
                self.Effect_ParticleAdd(in.Arg(), in.Arg(), in.Arg(), in.Arg(), in.Small());
                break;
            case 13:
                self.Effect_Particle(in.Arg(), in.Arg(), in.Arg());
                break;
            case 14:
                self.Effect_MatrixAdd(std::string(in.Byte() % 4, static_cast<char>(in.Byte())));
                break;
            case 15:
                self.Effect_Matrix();
                break;
            case 16: {
                // Read once because both calls below use it. The effect runs after a passed test
                // and after some refusals, with arguments read afresh.
                const bool original = in.Byte() & 1;
                if (self.Effect_FireTest(in.Arg(), in.Arg(), in.Arg(), other, in.Arg(), third,
                                         &self, original) ||
                    (in.Byte() & 1))
                    self.Effect_Fire(in.Small(), in.Small(), in.Arg(), other, in.Arg(), third,
                                     original ? &other : nullptr, original);
                break;
            }
            case 17:
                // The source may be the target itself.
                self.Effect_CalculateDist(in.Byte() & 1 ? other : self);
                break;
            case 18:
                self.Effect_Water(in.Byte() & 1 ? other : third, in.Small(), in.Small(), in.Real(),
                                  in.Real());
                break;
            case 19:
                // Changes the surface that the fire, distance and water cases read from, so later
                // steps see new sources.
                other.Filter_StandardFilter(in.Byte() % 9);
                break;
            case 20:
                std::swap(h1, h3);
                break;
            }
        } catch (const tavelo::platform::automation::RuntimeError& e) {
            // Aborting makes the fuzzer keep the input. Other exception types are not caught here
            // and end the run as well.
            const int n = e.number();
            if (n != 5 && n != 6 && n != 9 && n != 11) std::abort();
        }
        // Stands outside the try so that it also runs after a step that threw, and whether or not
        // the step started a session.
        self.Draw_EndSession();
    }
    return 0;
}
