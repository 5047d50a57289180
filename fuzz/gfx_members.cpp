// Random member calls with random arguments on small surfaces: whatever the sequence, the
// surface touches no memory outside its pixels; refused calls throw the runtime's errors.
#include "gfx/clsGFX_2D.h"

#include "platform/automation/RuntimeError.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using tavelo::gfx::clsGFX_2D;
using tavelo::gfx::PixelView;

// Turns fuzz bytes into call arguments. When they run out Byte returns 0, and since the other
// readers rest on it, they need no end check of their own.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::int32_t Int32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return static_cast<std::int32_t>(v);
    }
    // Mostly near the surface, sometimes anywhere in 32 bits.
    std::int32_t Coordinate() {
        // One kind in sixteen takes any 32-bit value. The others halve a signed byte, giving -64
        // to 63, which falls on or around surfaces of at most 22 pixels a side.
        const std::uint8_t kind = Byte();
        if (kind < 16) return Int32();
        return static_cast<std::int32_t>(static_cast<std::int8_t>(Byte())) / 2;
    }
    // One time in eight all 32 bits are arbitrary; otherwise the top byte is zero.
    std::int32_t Colour() { return Byte() < 32 ? Int32() : Byte() | Byte() << 8 | Byte() << 16; }
    double Real() {
        // One kind in 32 takes a raw bit pattern, which brings in NaN, infinities and huge values
        // that the arithmetic below cannot produce.
        const std::uint8_t kind = Byte();
        if (kind < 8) {
            double d;
            // The inner casts to unsigned prevent sign extension: a low half of -1 would otherwise
            // set all the upper 32 bits too.
            const std::uint64_t bits =
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(Int32())) << 32 |
                static_cast<std::uint32_t>(Int32());
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        // The sum is made in double, so an extreme coordinate cannot overflow: -3 and a byte of
        // 128 give -2.5.
        return Coordinate() + Byte() / 256.0;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Sides run from -1 to 22, so impossible sizes are requested too. The result is ignored: later
// steps work with whatever state the call leaves.
void CreateSmall(clsGFX_2D& s, Input& in) {
    static const std::int32_t depths[] = {24, 24, 24, 16, 8, 32, 4, 0};
    s.Create(in.Byte() % 24 - 1, in.Byte() % 24 - 1, depths[in.Byte() % 8]);
}

// Makes the call or calls picked by one byte and lets their errors reach the loop in the entry
// point. The view in kept lasts from step to step, so cases 26 to 28 can take, release and write
// through it in any order.
void Step(clsGFX_2D& s, clsGFX_2D& other, PixelView& kept, Input& in) {
    switch (in.Byte() % 32) {
    case 0:
        // Can come at any moment, even with a session open or a view still held in kept.
        CreateSmall(s, in);
        break;
    case 1:
        s.Draw_StartSession();
        break;
    case 2:
        s.Draw_EndSession();
        break;
    case 3:
        s.Draw_SetViewport(in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate());
        break;
    case 4:
        s.Draw_Clear();
        break;
    case 5:
        s.Draw_RandomBits(in.Byte() & 1);
        break;
    case 6:
        s.Draw_Pixel(in.Coordinate(), in.Coordinate(), in.Colour());
        break;
    case 7:
        s.Draw_Pixel_C(in.Coordinate(), in.Coordinate(), in.Colour());
        break;
    case 8: {
        std::uint8_t rgb[3] = {in.Byte(), in.Byte(), in.Byte()};
        // Lengths 0 to 3 over three bytes: the call has to go by the length of the span and not
        // assume a whole colour.
        const std::size_t n = in.Byte() % 4;
        if (in.Byte() & 1)
            s.Draw_PixelRGB(in.Coordinate(), in.Coordinate(),
                            std::span<const std::uint8_t>(rgb, n));
        else
            s.Draw_PixelRGB_C(in.Coordinate(), in.Coordinate(),
                              std::span<const std::uint8_t>(rgb, n));
        break;
    }
    case 9:
        s.Draw_ReadPixel(in.Coordinate(), in.Coordinate());
        break;
    case 10: {
        // Left uninitialised because it is only a destination; the span may again be shorter than
        // the array.
        std::uint8_t rgb[3];
        s.Draw_ReadPixelRGB(in.Coordinate(), in.Coordinate(),
                            std::span<std::uint8_t>(rgb, in.Byte() % 4));
        break;
    }
    case 11:
        s.Draw_Line(in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate(),
                    in.Colour());
        break;
    case 12:
        s.Draw_Line_C(in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate(),
                      in.Colour());
        break;
    case 13:
    case 14: {
        // Read in a loop before the call, so each number has a fixed place in the input, whatever
        // order the compiler evaluates arguments in.
        double p[8];
        for (double& v : p)
            v = in.Real();
        // From -2 to 21, so zero and negative depths occur.
        const std::int32_t depth = in.Byte() % 24 - 2;
        if (in.Byte() & 1)
            s.Draw_Bezier(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], in.Colour(), depth);
        else
            s.Draw_Bezier_C(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], in.Colour(), depth);
        break;
    }
    case 15: {
        // Radii stay small: a clipped circle walks its whole octant even when nothing shows.
        const std::int32_t r = static_cast<std::int8_t>(in.Byte());
        if (in.Byte() & 1)
            s.Draw_Circle(in.Coordinate(), in.Coordinate(), r, in.Colour());
        else
            s.Draw_Circle_C(in.Coordinate(), in.Coordinate(), r, in.Colour());
        break;
    }
    case 16:
        s.Color_Invert(in.Byte() & 1, in.Byte() & 1, in.Byte() & 1);
        break;
    case 17:
        s.Color_Fill(in.Colour());
        break;
    case 18:
        s.Color_Gray(in.Colour(), in.Byte() & 1);
        break;
    case 19:
        s.Color_Replace(in.Colour(), in.Colour());
        break;
    case 20:
        s.Color_FadeTo(in.Colour(), in.Colour(), in.Real());
        break;
    case 21:
        s.Color_Colourise(in.Byte(), in.Byte());
        break;
    case 22:
        s.Color_ChannelComponent(in.Byte() % 20 - 1);
        break;
    case 23:
        s.Color_ConvertRGBToHSL();
        break;
    case 24:
        s.Color_ConvertHSLToRGB();
        break;
    case 25: {
        float H, S, L;
        // The results are not fed to the second conversion, which gets arbitrary numbers instead,
        // among them NaN and values no colour would yield.
        s.GFX2D_conv_cRGB_cHLS(in.Coordinate(), in.Coordinate(), in.Coordinate(), H, S, L);
        std::uint8_t r, g, b;
        s.GFX2D_conv_cHLS_cRGB(static_cast<float>(in.Real()), static_cast<float>(in.Real()),
                               static_cast<float>(in.Real()), r, g, b);
        break;
    }
    case 26:
        s.Data_Get(kept);
        break;
    case 27:
        // May come without a view taken, twice in a row, or after the surface was created anew.
        s.Data_Release(kept);
        break;
    case 28:
        // A kept view is used whatever happened to its surface since.
        if (kept.Columns() > 0)
            kept(in.Coordinate(), in.Coordinate()) ^= 0x5A;
        else
            kept(0, 0) = 1;
        break;
    case 29: {
        // Passes the content of s to other, the source that cases 30 and 31 copy back from.
        clsGFX_2D::Picture picture = s.Get_Picture();
        other.Create_FromPicture(picture, in.Colour());
        break;
    }
    case 30:
        s.BitBlt_PaintPicture(other.Get_hDC(), in.Coordinate(), in.Coordinate(), in.Coordinate(),
                              in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Int32());
        break;
    case 31:
        s.BitBlt_LoadPicture(other.Get_hDC(), in.Coordinate(), in.Coordinate(), in.Coordinate(),
                             in.Coordinate());
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    // Declared outside the block that holds s, so the view outlives its surface for the final
    // check.
    PixelView kept;
    clsGFX_2D other;
    // Gives cases 30 and 31 a source before case 29 has ever run.
    other.Create(8, 8);
    {
        clsGFX_2D s;
        // A constant seed, so replaying an input does not depend on earlier runs.
        s.GFX2D_SetRandomSeed(1.0f);
        CreateSmall(s, in);
        for (int steps = 0; steps < 64 && !in.Empty(); ++steps) {
            // Inside the loop, so a refused call costs one step and the sequence goes on with the
            // state it left. Any error number is accepted; other exception types escape.
            try {
                Step(s, other, kept, in);
            } catch (const tavelo::platform::automation::RuntimeError&) {
            }
        }
    }
    // Holds whether kept never received a view or still refers to the destroyed s. If the write
    // returns, the trap stops the process and the fuzzer reports the input.
    try {
        kept(0, 0) = 1; // the surface is gone: this must throw, not write
        __builtin_trap();
    } catch (const tavelo::platform::automation::RuntimeError&) {
    }
    return 0;
}
