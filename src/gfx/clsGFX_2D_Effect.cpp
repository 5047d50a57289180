// The animated effects: sparks, character rain, fire and water ripples. Each call draws one
// frame and keeps what the next frame needs in the surface. Writes that would leave a
// surface (a fire offset or a ripple centre the caller did not keep inside) throw 9 before
// anything changes.
#include "gfx/Checked.h"
#include "gfx/ReferenceMode.h"
#include "gfx/clsGFX_2D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tavelo::gfx {

namespace {

using platform::automation::ErrorNumber;
using platform::automation::Raise;
using platform::automation::Variant;

// Both spark loops walk slots 0 to 200 of m_Particles, so the array must hold at least this many
// and no more than 201 sparks live at once. When no slot is free, Effect_ParticleAdd drops the
// sparks it has not placed yet.
constexpr std::int32_t kParticleSlots = 201;

// Int of a random multiple: the draws are never negative, so truncation rounds down.
inline std::int32_t Int(double v) {
    return v >= 0 && v < 2147483648.0 ? static_cast<std::int32_t>(v)
                                      : static_cast<std::int32_t>(std::floor(v));
}

// Rounds half to even like checked::RoundToInt32, without a library call in the usual range.
inline std::int32_t RoundToInt(double v) {
    // Doubles between 2^52 and 2^53 are exactly 1 apart, so the addition itself rounds to a whole
    // number, ties to even: 2.5 gives 2 and 3.5 gives 4. The extra half of 2^52 keeps negative
    // inputs in that same range. This needs the default rounding mode and a compiler that does not
    // fold the add and subtract away. NaN fails the range test below and goes to the checked
    // version.
    constexpr double kMagic = 6755399441055744.0; // 1.5 * 2^52: adding it leaves no fraction
    if (v > -1073741824.0 && v < 1073741824.0)
        return static_cast<std::int32_t>((v + kMagic) - kMagic);
    return checked::RoundToInt32(v);
}

// The characters of a UTF-8 string, each as its own string.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes, and 0xE2 >>
        // 4 is 14, so three. A stray continuation byte counts as a character of its own, so the
        // loop always moves forward.
        std::size_t n = lead < 0x80         ? 1
                        : (lead >> 5) == 6  ? 2
                        : (lead >> 4) == 14 ? 3
                        : (lead >> 3) == 30 ? 4
                                            : 1;
        // A sequence cut off by the end of the string is shortened to the bytes that remain.
        n = std::min(n, text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace

std::int32_t clsGFX_2D::DistanceTable::operator()(std::int32_t dx, std::int32_t dy) const {
    if (dx < 0 || dx > width || dy < 0 || dy > height) Raise(ErrorNumber::SubscriptOutOfRange);
    // Rows are width + 1 long because both ends, 0 and width, are valid distances. With width 4,
    // (dx 2, dy 1) is entry 1 * 5 + 2 = 7.
    return values[static_cast<std::size_t>(dy) * static_cast<std::size_t>(width + 1) +
                  static_cast<std::size_t>(dx)];
}

// ---- sparks ----

Variant clsGFX_2D::Effect_ParticleAdd(std::int32_t lngXBorderLimit, std::int32_t lngYBorderLimit,
                                      std::int32_t X, std::int32_t Y,
                                      std::int32_t lngParticlesCount) {
    if (!Is24Bit()) {
        Error_Set("Effect_Particle is only for 24bit depth images");
        return Variant(false);
    }
    SessionBracket bracket(*this);
    const std::int32_t maxX = Get_Width() - 1, maxY = Get_Height() - 1;
    m_ParticlesToAdd = lngParticlesCount;
    // Fills free slots from the lowest up. A count of 3 places three scattered sparks and then,
    // with the counter at 0, a fourth exactly on (X, Y), so a positive count yields count + 1
    // sparks if enough slots are free. A count of 0 places just the centre one.
    for (m_ParticleIndex = 0; m_ParticleIndex < kParticleSlots; ++m_ParticleIndex) {
        Particle& p = m_Particles[static_cast<std::size_t>(m_ParticleIndex)];
        if (p.active) continue;
        if (m_ParticlesToAdd != 0) {
            // For a draw below 1 the offset runs from -5 to +6 around the given point. The
            // brightness two lines down then lies between 191 and 254, below the 255 of the centre
            // spark.
            p.x = checked::Sub(checked::Add(X, 6), Int(12.0 * Random_Next()));
            p.y = checked::Sub(checked::Add(Y, 6), Int(12.0 * Random_Next()));
            p.intensity = Int(64.0 * Random_Next()) + 191;
        } else {
            p.x = X;
            p.y = Y;
            p.intensity = 255;
        }
        p.active = 1;
        const std::int32_t xHigh = checked::Sub(maxX, lngXBorderLimit),
                           yHigh = checked::Sub(maxY, lngYBorderLimit);
        // The clamp comes before the pixel is written, since the scatter can carry a spark over
        // the border even when (X, Y) lies inside it.
        if (p.x < lngXBorderLimit)
            p.x = lngXBorderLimit;
        else if (p.x > xHigh)
            p.x = xHigh;
        if (p.y < lngYBorderLimit)
            p.y = lngYBorderLimit;
        else if (p.y > yHigh)
            p.y = yHigh;
        // Pixels are stored blue, green, red, three bytes each. Equal red and green with no blue
        // make the spark yellow.
        const std::int32_t i = checked::Mul(p.x, 3);
        m_Pixels(i + 2, p.y) = static_cast<std::uint8_t>(p.intensity);
        m_Pixels(i + 1, p.y) = static_cast<std::uint8_t>(p.intensity);
        m_Pixels(i, p.y) = 0;
        // Tested after the spark is drawn and before the count drops, which is what lets the pass
        // with the counter at 0 place the centre spark and then stop.
        if (m_ParticlesToAdd <= 0) break;
        --m_ParticlesToAdd;
    }
    return Variant();
}

Variant clsGFX_2D::Effect_Particle(std::int32_t lngXBorderLimit, std::int32_t lngYBorderLimit,
                                   std::int32_t lngYMove) {
    if (!Is24Bit()) {
        Error_Set("Effect_Particle is only for 24bit depth images");
        return Variant(false);
    }
    SessionBracket bracket(*this);
    const std::int32_t maxX = Get_Width() - 1, maxY = Get_Height() - 1;
    auto paint = [&](const Particle& p, std::uint8_t red, std::uint8_t green) {
        const std::int32_t i = checked::Mul(p.x, 3);
        m_Pixels(i + 2, p.y) = red;
        m_Pixels(i + 1, p.y) = green;
        m_Pixels(i, p.y) = 0;
    };
    for (m_ParticleIndex = 0; m_ParticleIndex < kParticleSlots; ++m_ParticleIndex) {
        Particle& p = m_Particles[static_cast<std::size_t>(m_ParticleIndex)];
        if (!p.active) continue;
        // The old position has to be erased before the spark moves, as its coordinates are
        // overwritten below. The pixel turns black; whatever the picture held there before the
        // spark is not brought back.
        paint(p, 0, 0);
        p.y = checked::Add(p.y, lngYMove);
        // Every live spark loses 4 a frame, so one that starts at 255 and neither flares nor
        // touches a border goes out on its 64th frame: 255 - 64 * 4 is below 1.
        p.intensity = checked::Sub(p.intensity, 4);
        m_ParticleChance = Int(100.0 * Random_Next());
        // About one spark in ten jitters: chances 0 to 4 step right, 5 to 9 step left, and half of
        // those also move one row up or down. Sparks still at 128 or more flare by 32 as well,
        // which can take the stored intensity past 255, for example 254 - 4 + 32 = 282.
        if (m_ParticleChance < 10) {
            if (p.intensity >= 128) p.intensity = checked::Add(p.intensity, 32);
            p.x = m_ParticleChance >= 5 ? checked::Sub(p.x, 1) : checked::Add(p.x, 1);
            if (Int(2.0 * Random_Next()) == 1)
                p.y = Int(2.0 * Random_Next()) == 1 ? checked::Add(p.y, 1) : checked::Sub(p.y, 1);
        }
        const std::int32_t xHigh = checked::Sub(maxX, lngXBorderLimit),
                           yHigh = checked::Sub(maxY, lngYBorderLimit);
        // Lying on the border counts as touching it, so a spark resting there fades by 8 a frame
        // instead of 4.
        if (p.y >= yHigh) {
            p.y = yHigh;
            p.intensity = checked::Sub(p.intensity, 4);
        } else if (p.y <= lngYBorderLimit) {
            p.y = lngYBorderLimit;
            p.intensity = checked::Sub(p.intensity, 4);
        }
        if (p.x >= xHigh)
            p.x = xHigh;
        else if (p.x <= lngXBorderLimit)
            p.x = lngXBorderLimit;
        // A spark that has burnt out frees its slot for Effect_ParticleAdd. It is painted black at
        // its new position, because the erase above covered the old one.
        if (p.intensity < 1) {
            p.intensity = 0;
            p.active = 0;
            paint(p, 0, 0);
        } else if (p.intensity <= 255) {
            paint(p, static_cast<std::uint8_t>(p.intensity),
                  static_cast<std::uint8_t>(p.intensity));
        } else {
            // Above 255 the pixel is capped while the stored intensity keeps its surplus, so a
            // flared spark stays at full brightness until the fade brings it back into byte range.
            paint(p, 255, 255);
        }
    }
    return Variant();
}

// ---- character rain ----

Variant clsGFX_2D::Effect_MatrixAdd(const std::string& strString) {
    if (strString.find_first_not_of(' ') == std::string::npos) return Variant();
    const std::vector<std::string> characters = Characters(strString);
    const std::int32_t n = static_cast<std::int32_t>(characters.size());
    // m_DropCount is the highest index in use, not a number of drops. Growing to that index plus n
    // guarantees n slots beyond the last used one, even if no dead drop can be reused. The bound
    // is fixed here because the loop below changes m_DropCount.
    const std::int32_t bound = checked::Add(m_DropCount, n);
    m_Drops.resize(static_cast<std::size_t>(bound) + 1);
    const std::int32_t x = checked::RoundToInt32((Get_Width() - 1) * Random_Next());
    std::int32_t y = checked::RoundToInt32((Get_Height() - 1) * Random_Next());
    const std::int32_t wrap = Get_Height() - 1;
    std::int32_t k = 1;
    for (std::int32_t i = 0; i <= bound; ++i) {
        Drop& drop = m_Drops[static_cast<std::size_t>(i)];
        // Drops still waiting out their delay already have life 10, so this test protects them
        // from reuse too.
        if (drop.life > 0) {
            m_DropCount = i;
        } else if (k <= n) {
            drop.x = x;
            drop.y = y;
            drop.life = 10;
            // The string is laid out from its last character to its first. For "ABC", C gets the
            // starting row with delay 2, B the next row with delay 1 and A the third with delay 0,
            // so A appears first and the others follow one frame apart.
            drop.delay = n - k;
            drop.character = characters[static_cast<std::size_t>(n - k)];
            // A surface one row high has nowhere to wrap to: its column stays on row 0.
            y = wrap > 0 ? checked::Add(y, m_TextMetrics.tmAscent) % wrap : 0;
            m_DropCount = i;
            ++k;
        }
    }
    // Cuts the list after the last drop in use; free slots beyond it are not needed until the next
    // string.
    m_Drops.resize(static_cast<std::size_t>(m_DropCount) + 1);
    return Variant();
}

Variant clsGFX_2D::Effect_Matrix() {
    // Indexed by remaining life, so entry 0 stays unused. Colours are packed with red in the low
    // byte: life 5 gives red 28, green 102, blue 28, and life 1 gives black, so a character's last
    // drawing is in black.
    std::array<std::int32_t, 11> colours{};
    for (std::int32_t k = 1; k <= 10; ++k) {
        const double k1 = k - 1;
        const std::int32_t red = checked::RoundToInt32(k1 * 70.0 / 10.0);
        const std::int32_t green = checked::RoundToInt32(k1 * 255.0 / 10.0);
        const std::int32_t blue = checked::RoundToInt32(k1 * 70.0 / 10.0);
        colours[static_cast<std::size_t>(k)] = red + 256 * green + 65536 * blue;
    }
    // Replaces the ramp's last step (63, 230, 63) with a pale green, so a character is brightest
    // in the frame it first appears.
    colours[10] = 200 + 256 * 255 + 65536 * 200;

    Text_SetFont(Font("Courier New", 8.0));

    std::int32_t lastInUse = 0;
    // Both limits are needed: m_DropCount can be 0 while the list is empty.
    for (std::size_t i = 0; i < m_Drops.size() && i <= static_cast<std::size_t>(m_DropCount); ++i) {
        Drop& drop = m_Drops[i];
        if (drop.delay >= 1) {
            --drop.delay;
        } else if (drop.life >= 1) {
            Text_SetColors(colours[static_cast<std::size_t>(std::min(drop.life, 10))], 0, 1);
            Text_Out(drop.x, drop.y, drop.character);
            // A drop is drawn on ten frames. One that reaches 0 here still counts as in use for
            // this frame and is passed over on the next.
            --drop.life;
        } else {
            continue;
        }
        lastInUse = static_cast<std::int32_t>(i);
    }
    // Lowers the index past dead drops at the end without resizing the list. Effect_MatrixAdd may
    // later cut those entries off, which loses nothing because they are dead.
    m_DropCount = lastInUse;
    return Variant();
}

// ---- fire ----

bool clsGFX_2D::Effect_FireTest(std::int32_t, std::int32_t, std::int32_t, clsGFX_2D& clsMask,
                                std::int32_t, clsGFX_2D& clsTrueFire, clsGFX_2D* clsOriginal,
                                bool blnOriginal) {
    // All checks run even after one fails. The offsets are ignored here; whether the mask fits at
    // its offset is tested by Effect_Fire itself.
    bool result = true;
    auto fail = [&](const char* message) {
        Error_Set(message);
        result = false;
    };
    if (m_BytesPerPixel != 3) fail("Effect_Fire is only for 24bit depth images");
    if (clsMask.m_BytesPerPixel != 3) fail("Mask must be an 24bit depth images");
    if (clsTrueFire.m_BytesPerPixel != 3) fail("True Fire must be an 24bit depth images");
    if (clsTrueFire.Get_Width() != clsMask.Get_Width() ||
        clsTrueFire.Get_Height() != clsMask.Get_Height())
        fail("True Fire must have identical size of Mask");
    if (blnOriginal && (!clsOriginal || clsOriginal->Get_Width() != Get_Width() ||
                        clsOriginal->Get_Height() != Get_Height()))
        fail("Original must have identical size of this");
    return result;
}

bool clsGFX_2D::Effect_Fire(std::int32_t lngOffsetX, std::int32_t lngOffsetY,
                            std::int32_t lngFireAttenuation, clsGFX_2D& clsMask,
                            std::int32_t lngMaskColor, clsGFX_2D& clsTrueFire,
                            clsGFX_2D* clsOriginal, bool blnOriginal) {
    const std::int32_t maxX = clsMask.Get_Width() - 1, maxY = clsMask.Get_Height() - 1;
    if (blnOriginal && !clsOriginal)
        Raise(ErrorNumber::InvalidProcedureCall, "Effect_Fire: no original surface");
    // Everything this frame reads or writes must lie inside a 24-bit surface; checked once,
    // before the first write, so bad arguments change nothing.
    if (maxX >= 0 && maxY >= 1) {
        // The corners are inclusive and 64-bit, so an offset near the 32-bit limit cannot wrap
        // round and pass. Row 0 is required of the fire surface alone, because row 1 reads its
        // heat from there while the loops write from row 1 up.
        auto holds = [](const clsGFX_2D& s, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                        std::int64_t y1) {
            return s.Is24Bit() && x0 >= 0 && y0 >= 0 && x1 < s.Get_Width() && y1 < s.Get_Height();
        };
        const std::int64_t px0 = static_cast<std::int64_t>(lngOffsetX),
                           py0 = std::int64_t{lngOffsetY} + 1;
        const std::int64_t px1 = px0 + maxX, py1 = std::int64_t{lngOffsetY} + maxY;
        if (!holds(clsMask, 0, 1, maxX, maxY) || !holds(clsTrueFire, 0, 0, maxX, maxY) ||
            !holds(*this, px0, py0, px1, py1) ||
            (blnOriginal && !holds(*clsOriginal, px0, py0, px1, py1)))
            Raise(ErrorNumber::SubscriptOutOfRange,
                  "Effect_Fire: the mask at its offset does not fit the surfaces");
    }
    if (maxX < 0 || maxY < 1) return true;

    SessionBracket bracket(*this);
    PixelView mask = clsMask.Surface_View(), fire = clsTrueFire.Surface_View();
    PixelView original = blnOriginal ? clsOriginal->Surface_View() : PixelView();
    std::uint8_t keyRed, keyGreen, keyBlue;
    GFX2D_SplitColor(lngMaskColor, keyRed, keyGreen, keyBlue);
    const bool reference = ReferenceLoops();
    // Pixel (x, y) of an area of a surface: through the checked view in the plain loop, by
    // plain arithmetic over the rows checked above in the fast one.
    struct Area {
        const PixelView* view;
        std::uint8_t* base; // row 0 of the surface
        std::ptrdiff_t stride;
        std::int32_t x0, y0;
        std::uint8_t* At(std::int32_t x, std::int32_t y) const {
            // A set view selects checked access and leaves base unused. The area keeps a pointer
            // to the view, so the views must outlive it.
            if (view) return &(*view)((x + x0) * 3, y + y0);
            return base + static_cast<std::ptrdiff_t>(y + y0) * stride +
                   static_cast<std::ptrdiff_t>(x + x0) * 3;
        }
    };
    auto area = [&](const PixelView& v, std::int32_t x0, std::int32_t y0) {
        return Area{reference ? &v : nullptr, reference ? nullptr : v.Row(0), v.Columns(), x0, y0};
    };
    const Area maskArea = area(mask, 0, 0), fireArea = area(fire, 0, 0);
    const Area outArea = area(m_Pixels, lngOffsetX, lngOffsetY);
    const Area originalArea = blnOriginal ? area(original, lngOffsetX, lngOffsetY) : Area{};

    // The random cycle's position kept in a local while the loop runs: byte stores may alias
    // anything, so the member would be reloaded after every one of them.
    struct Cursor {
        clsGFX_2D& self;
        std::int32_t index;
        const double* table;
        std::size_t size;
        explicit Cursor(clsGFX_2D& s)
            : self(s), index(s.m_RandomIndex), table(s.m_RandomTable.data()),
              size(s.m_RandomTable.size()) {}
        // Puts the position back into the surface on every way out, including an overflow raised
        // inside the loop.
        ~Cursor() { self.m_RandomIndex = index; }
        double Next() {
            if (index >= 0 && index <= 7001 && static_cast<std::size_t>(index) < size)
                return table[index++];
            // GFX2D_NextRandom works on the member, so the local position is stored before the
            // call and position, table and size are read again after it.
            self.m_RandomIndex = index;
            const double v = self.GFX2D_NextRandom();
            index = self.m_RandomIndex;
            table = self.m_RandomTable.data();
            size = self.m_RandomTable.size();
            return v;
        }
    } random(*this);

    // Sideways drift carries over from pixel to pixel, so neighbouring pixels tend to lean the
    // same way.
    std::int32_t d = 0;
    for (std::int32_t x = 0; x <= maxX; ++x) {
        // Rows run downwards in number so that row y - 1 of this column still holds the last
        // frame's heat when row y reads it. Walking the other way would carry heat through a whole
        // column in one frame. The column to the left is already new, the one to the right still
        // old.
        for (std::int32_t y = maxY; y >= 1; --y) {
            const std::uint8_t* m = maskArea.At(x, y);
            std::uint8_t* f = fireArea.At(x, y);
            std::uint8_t* out = outArea.At(x, y);
            // Pixels that differ from the key colour are the fuel: they are copied into the fire
            // surface again each frame, and the key-coloured pixels around them take heat from
            // there.
            if (m[0] != keyBlue || m[1] != keyGreen || m[2] != keyRed) {
                f[0] = out[0] = m[0];
                f[1] = out[1] = m[1];
                f[2] = out[2] = m[2];
                continue;
            }
            const std::int32_t s = random.Next() < 0.85 ? y - 1 : y;
            if (x == 0)
                d = Int(2.0 * random.Next());
            else if (x == maxX)
                d = Int(2.0 * random.Next()) - 1;
            else if (random.Next() > 0.8)
                d = Int(3.0 * random.Next()) - 1;
            // A mask one pixel wide has no second column to drift into.
            const std::uint8_t* a = fireArea.At(x, s);
            const std::uint8_t* b = fireArea.At(std::clamp(x + d, 0, maxX), s);
            const std::int32_t sumRed = a[2] + b[2], sumGreen = a[1] + b[1];
            std::int32_t red = 0, green = 0;
            // A cold pair skips both draws and stays black, so the random sequence depends on the
            // picture as well as on its size.
            if (sumRed != 0 || sumGreen != 0) {
                const double r1 = random.Next(), r2 = random.Next();
                // With attenuation 10 and draws 0.5 and 0.4 the loss is 2 + 4 = 6. Sums of 400 red
                // and 300 green then become 200 - 6 = 194 and 150 - 14 = 136. Green loses 8 more
                // each time, so flames turn from yellow to red as they cool.
                const std::int32_t att = RoundToInt(r1 * r2 * lngFireAttenuation + 4.0);
                red = std::max(0, checked::Sub(sumRed / 2, att));
                green = std::max(0, checked::Sub(sumGreen / 2, checked::Add(att, 8)));
                if (red > 255 || green > 255) checked::Overflow(); // a byte cannot hold it
            }
            f[0] = 0;
            f[1] = static_cast<std::uint8_t>(green);
            f[2] = static_cast<std::uint8_t>(red);
            if (!blnOriginal) {
                out[0] = 0;
                out[1] = f[1];
                out[2] = f[2];
            } else {
                // The background is merged into the output but not into the fire surface;
                // otherwise it would act as heat in the next frame.
                const std::uint8_t* o = originalArea.At(x, y);
                if (sumRed == 0 && sumGreen == 0) {
                    out[0] = o[0], out[1] = o[1], out[2] = o[2];
                } else {
                    out[0] = o[0];
                    out[1] = std::max(f[1], o[1]);
                    out[2] = std::max(f[2], o[2]);
                }
            }
        }
    }
    return true;
}

// ---- water ----

clsGFX_2D::DistanceTable clsGFX_2D::Effect_CalculateDist(clsGFX_2D& cOriginal) {
    const std::int32_t width = cOriginal.Get_Width(), height = cOriginal.Get_Height();
    if (width < 0 || height < 0) Raise(ErrorNumber::SubscriptOutOfRange);
    m_WaterWidth = width;
    m_WaterHeight = height;
    m_WaterRowBytes = checked::Mul(cOriginal.Get_BytesPerPixel(), width);
    const double diagonal =
        std::sqrt(static_cast<double>(height) * height + static_cast<double>(width) * width);
    // The wave table needs an entry for every rounded distance. A 4 by 3 surface has diagonal 5,
    // so the limit is 7 and the table has entries 0 to 7.
    m_WaterDistLimit = checked::RoundToInt32(diagonal + 2.0);
    m_WaterWave.assign(static_cast<std::size_t>(m_WaterDistLimit) + 1, 0);
    DistanceTable table;
    table.width = width;
    table.height = height;
    // One extra column and row, since Effect_Water accepts a centre at x = width or y = height.
    table.values.resize((static_cast<std::size_t>(width) + 1) *
                        (static_cast<std::size_t>(height) + 1));
    for (std::int32_t dy = 0; dy <= height; ++dy)
        for (std::int32_t dx = 0; dx <= width; ++dx)
            table
                .values[static_cast<std::size_t>(dy) * (static_cast<std::size_t>(width) + 1) + dx] =
                checked::RoundToInt32(
                    std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    m_WaterDist = table;
    return table;
}

void clsGFX_2D::Effect_Water(clsGFX_2D& cOriginal, std::int32_t lngX, std::int32_t lngY,
                             double dblFrequency, double dblAttenuation) {
    if (dblFrequency != 0) {
        // The ripple reads the distance table around its centre and copies pixels of the
        // table's size between the two surfaces; anything else would leave them.
        const std::int32_t bpp = m_WaterWidth > 0 ? m_WaterRowBytes / m_WaterWidth : 0;
        const bool fits = !m_WaterWave.empty() && lngX >= 0 && lngX <= m_WaterWidth && lngY >= 0 &&
                          lngY <= m_WaterHeight && bpp >= 1 && m_BytesPerPixel == bpp &&
                          cOriginal.m_BytesPerPixel == bpp && Get_Width() >= m_WaterWidth &&
                          Get_Height() >= m_WaterHeight && cOriginal.Get_Width() >= m_WaterWidth &&
                          cOriginal.Get_Height() >= m_WaterHeight && m_ptrDIB && cOriginal.m_ptrDIB;
        if (!fits)
            Raise(ErrorNumber::SubscriptOutOfRange, "Effect_Water: the centre or the surfaces do "
                                                    "not match the tables of Effect_CalculateDist");
        // The original is read through Data_Get, which an open session refuses; and a surface
        // that is its own original would read pixels it has already moved, so the frame would
        // depend on the visiting order. Both are refused before anything changes.
        if (&cOriginal == this) {
            Error_Set("Effect_Water: a surface cannot be its own original");
            return;
        }
        if (cOriginal.m_Session) {
            Error_Set("Effect_Water: the original has a drawing session open");
            return;
        }
    }
    m_WaterPhase = checked::Add(m_WaterPhase, 1);
    if (dblFrequency == 0) return;
    // Drops one full turn from the phase to keep it small. At frequency 0.5 a turn is 12.566
    // frames, so phase 13 becomes 0.
    if (m_WaterPhase * dblFrequency > 6.283)
        m_WaterPhase = checked::RoundToInt32(m_WaterPhase - 6.283 / dblFrequency);

    std::int32_t reach = 0;
    for (std::int32_t n = 0; n <= m_WaterDistLimit; ++n) {
        // The divisor is 1 at the centre and grows with the square of the distance, so the shift
        // is at most 30 pixels there. With attenuation 0.05, distance 10 divides by 6 and leaves
        // at most 5.
        const double divisor = n * dblAttenuation * n + 1;
        if (divisor == 0) Raise(ErrorNumber::DivisionByZero);
        const std::int32_t w =
            checked::RoundToInt32(std::sin((m_WaterPhase - n) * dblFrequency) * 30.0 / divisor);
        m_WaterWave[static_cast<std::size_t>(n)] = w;
        // Later returns to zero overwrite earlier ones, so reach ends up just past the last one
        // and limits the rectangle that is redrawn.
        if (n >= 1 && w == 0 && m_WaterWave[static_cast<std::size_t>(n) - 1] != 0) reach = n + 2;
    }

    // The loops below redraw just the area around the current centre, so after a move the old
    // ripple would stay visible without a fresh copy of the whole original.
    if (!m_WaterHasCentre || lngX != m_WaterLastX || lngY != m_WaterLastY)
        BitBlt_LoadPicture(cOriginal.Get_hDC(), 0, 0, -1, -1, SRCCOPY);
    m_WaterHasCentre = true;
    m_WaterLastX = lngX;
    m_WaterLastY = lngY;

    SessionBracket bracket(*this);
    PixelView source;
    cOriginal.Data_Get(source); // cannot refuse: its session was found closed above
    const std::int32_t maxX = m_WaterWidth - 1, maxY = m_WaterHeight - 1;
    const std::int32_t x1 = GFX2D_Clamp(checked::Sub(lngX, reach), 0, maxX);
    const std::int32_t x2 = GFX2D_Clamp(checked::Add(lngX, reach), 0, maxX);
    const std::int32_t y1 = GFX2D_Clamp(checked::Sub(lngY, reach), 0, maxY);
    const std::int32_t y2 = GFX2D_Clamp(checked::Add(lngY, reach), 0, maxY);
    const std::int32_t bpp = m_WaterRowBytes / m_WaterWidth;
    const bool reference = ReferenceLoops();
    for (std::int32_t x = x1; x <= x2; ++x) {
        const std::int32_t dx = x > lngX ? x - lngX : lngX - x;
        for (std::int32_t y = y1; y <= y2; ++y) {
            const std::int32_t dy = y > lngY ? y - lngY : lngY - y;
            // D never exceeds the diagonal, which the wave table covers with 2 to spare.
            const std::int32_t w = m_WaterWave[static_cast<std::size_t>(m_WaterDist(dx, dy))];
            // Each pixel is fetched from a point shifted by the same amount on both axes: with w =
            // 3, pixel (10, 20) takes (7, 17). Clamping repeats the edge pixels, and w = 0 puts
            // the original pixel back.
            const std::int32_t sx = GFX2D_Clamp(checked::Sub(x, w), 0, maxX);
            const std::int32_t sy = GFX2D_Clamp(checked::Sub(y, w), 0, maxY);
            if (reference) {
                for (std::int32_t k = 0; k < bpp; ++k)
                    m_Pixels(x * bpp + k, y) = source(sx * bpp + k, sy);
            } else {
                std::memcpy(Surface_Row(y) + x * bpp, source.Row(sy) + sx * bpp,
                            static_cast<std::size_t>(bpp));
            }
        }
    }
    cOriginal.Data_Release(source);
}

} // namespace tavelo::gfx
