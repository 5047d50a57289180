#include "EffectTestSupport.h"

#include <set>
#include <utility>

// The system's font matcher keeps a few hundred bytes of its configuration for good the
// first time a family is looked up; the leak checker is told, so that our own leaks show.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace tavelo::gfx::testing {
namespace {

using Lit = std::vector<std::pair<std::pair<int, int>, std::int32_t>>; // ((x, y), colour)

Lit LitPixels(clsGFX_2D& s) {
    Lit out;
    for (int y = 0; y < s.Get_Height(); ++y)
        for (int x = 0; x < s.Get_Width(); ++x)
            if (const std::int32_t c = Pixel(s, x, y)) out.push_back({{x, y}, c});
    return out;
}

TEST(EffectTest, ParticleAddLightsTheExactPixel) {
    auto s = Uniform(20, 20, 0);
    EXPECT_TRUE(s->Effect_ParticleAdd(0, 0, 10, 10, 0).IsEmpty());
    const Lit lit = LitPixels(*s);
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(lit[0].first, std::make_pair(10, 10));
    EXPECT_EQ(lit[0].second, RGB(255, 255, 0));

    auto deep = MakeSurface(20, 20, 16);
    const auto result = deep->Effect_ParticleAdd(0, 0, 10, 10, 0);
    ASSERT_NE(result.Get<bool>(), nullptr);
    EXPECT_FALSE(*result.Get<bool>());
    EXPECT_EQ(deep->Get_LastError(), "Effect_Particle is only for 24bit depth images");
    EXPECT_FALSE(*deep->Effect_Particle(0, 0, 1).Get<bool>());
}

// A single scattered particle (a negative count adds one and stops) whose intensity is 1
// more than a multiple of 4 passes 5, is drawn at 1 and is then retired.
TEST(EffectTest, ParticleFadesToOneAndIsRetired) {
    for (float seed = 1;; ++seed) {
        ASSERT_LT(seed, 200) << "no seed gave an intensity of 4k + 1";
        auto s = Uniform(64, 64, 0);
        s->GFX2D_SetRandomSeed(seed);
        s->Effect_ParticleAdd(0, 0, 32, 32, -1);
        Lit lit = LitPixels(*s);
        ASSERT_EQ(lit.size(), 1u);
        if ((lit[0].second & 255) % 4 != 1) continue;

        std::vector<std::int32_t> drawn;
        for (int frame = 0; frame < 2000 && !lit.empty(); ++frame) {
            s->Effect_Particle(0, 0, 0);
            lit = LitPixels(*s);
            ASSERT_LE(lit.size(), 1u);
            if (lit.empty()) break;
            const std::int32_t c = lit[0].second;
            ASSERT_EQ(c >> 16, 0); // no blue
            ASSERT_EQ(c & 255, (c >> 8) & 255);
            drawn.push_back(c & 255);
        }
        ASSERT_TRUE(lit.empty());
        ASSERT_GE(drawn.size(), 2u);
        EXPECT_EQ(drawn.back(), 1);
        EXPECT_EQ(drawn[drawn.size() - 2], 5);
        return;
    }
}

TEST(EffectTest, CharacterRainDrawsOneCharacterPerFrame) {
    auto blank = Uniform(40, 120, 0);
    blank->Effect_MatrixAdd("   ");
    blank->Effect_Matrix();
    EXPECT_TRUE(LitPixels(*blank).empty());

    auto s = Uniform(40, 120, 0);
    s->GFX2D_SetRandomSeed(5);
    s->Effect_Matrix(); // selects the rain's font, whose ascent spaces the column
    s->Effect_MatrixAdd("AB");
    s->Effect_Matrix();
    const Lit first = LitPixels(*s);
    ASSERT_FALSE(first.empty());
    s->Effect_Matrix();
    const Lit second = LitPixels(*s);
    std::set<std::pair<int, int>> before, added;
    for (const auto& p : first)
        before.insert(p.first);
    for (const auto& p : second)
        if (!before.count(p.first)) added.insert(p.first);
    ASSERT_FALSE(added.empty()); // B appeared
    // B is drawn one ascent lower (or wrapped to the top), in a column of its own rows.
    int lowestA = 1 << 30, highestA = -1;
    for (const auto& p : before)
        lowestA = std::min(lowestA, p.second), highestA = std::max(highestA, p.second);
    int newBelow = 0;
    for (const auto& p : added)
        newBelow += p.second < lowestA || p.second > highestA;
    EXPECT_GT(newBelow, 0);
}

TEST(EffectTest, FireTestReportsTheLastFailingCheck) {
    auto self = MakeSurface(8, 8), mask = MakeSurface(4, 4, 16), fire = MakeSurface(5, 4);
    EXPECT_FALSE(self->Effect_FireTest(0, 0, 10, *mask, 0, *fire));
    EXPECT_EQ(self->Get_LastError(), "True Fire must have identical size of Mask");

    auto goodMask = MakeSurface(4, 4), goodFire = MakeSurface(4, 4), other = MakeSurface(7, 8);
    EXPECT_TRUE(self->Effect_FireTest(0, 0, 10, *goodMask, 0, *goodFire, other.get(), false));
    EXPECT_FALSE(self->Effect_FireTest(0, 0, 10, *goodMask, 0, *goodFire, other.get(), true));
    EXPECT_EQ(self->Get_LastError(), "Original must have identical size of this");
    auto deep = MakeSurface(8, 8, 16);
    EXPECT_FALSE(deep->Effect_FireTest(0, 0, 10, *goodMask, 0, *goodFire));
    EXPECT_EQ(deep->Get_LastError(), "Effect_Fire is only for 24bit depth images");
}

TEST(EffectTest, FireCopiesTheMaskAndNeverRecomputesTheSourceRow) {
    // A mask without the fire colour is copied, except its row 0, into the buffer and at
    // the offset into the surface.
    auto self = Uniform(8, 8, 0), mask = MakeSurface(4, 3), fire = Uniform(4, 3, RGB(1, 1, 1));
    FillNoise(*mask, 21);
    EXPECT_TRUE(self->Effect_Fire(2, 3, 30, *mask, 0x010203, *fire));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Pixel(*fire, x, y), y == 0 ? RGB(1, 1, 1) : Pixel(*mask, x, y));
            EXPECT_EQ(Pixel(*self, x + 2, y + 3), y == 0 ? 0 : Pixel(*mask, x, y));
        }

    // All fire: the bottom row of the buffer is the source and stays as it was.
    auto surface = Uniform(16, 12, 0), flame = Uniform(16, 12, 0),
         shape = Uniform(16, 12, RGB(255, 0, 255));
    for (int x = 0; x < 16; ++x)
        SetPixel(*flame, x, 0, RGB(255, 200, 0));
    surface->GFX2D_SetRandomSeed(3);
    const auto source = Bytes(*flame);
    for (int frame = 0; frame < 40; ++frame)
        surface->Effect_Fire(0, 0, 20, *shape, RGB(255, 0, 255), *flame);
    const auto after = Bytes(*flame);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 48, source.begin()));
    EXPECT_NE(Pixel(*surface, 5, 1), 0); // the fire rose from it
    EXPECT_EQ(Pixel(*surface, 5, 1) >> 16, 0);

    // An offset that puts the mask outside the surface changes nothing.
    const auto before = Bytes(*surface);
    EXPECT_EQ(ErrorOf([&] { surface->Effect_Fire(1, 0, 20, *shape, RGB(255, 0, 255), *flame); }),
              9);
    EXPECT_EQ(ErrorOf([&] { surface->Effect_Fire(0, 1, 20, *shape, RGB(255, 0, 255), *flame); }),
              9);
    EXPECT_EQ(Bytes(*surface), before);
    EXPECT_EQ(Bytes(*flame), after);
}

TEST(EffectTest, WaterTablesAndTheCopyOnlyWhenTheCentreMoves) {
    auto small = MakeSurface(3, 4);
    clsGFX_2D probe;
    const auto table = probe.Effect_CalculateDist(*small);
    EXPECT_EQ(table.width, 3);
    EXPECT_EQ(table.height, 4);
    EXPECT_EQ(table(3, 4), 5);
    EXPECT_EQ(table(1, 1), 1);
    EXPECT_EQ(ErrorOf([&] { table(4, 0); }), 9);

    auto original = MakeSurface(40, 30);
    FillNoise(*original, 31);
    auto s = Uniform(40, 30, 0);
    s->Effect_CalculateDist(*original);
    s->Effect_Water(*original, 0, 0, 0.0); // frequency 0: only the phase counts
    EXPECT_TRUE(LitPixels(*s).empty());

    s->Effect_Water(*original, 0, 0, 0.7);
    EXPECT_EQ(Pixel(*s, 39, 29), Pixel(*original, 39, 29)); // first call: copied, also at (0, 0)
    SetPixel(*s, 39, 29, 0x0000FE);
    s->Effect_Water(*original, 0, 0, 0.7);
    EXPECT_EQ(Pixel(*s, 39, 29), 0x0000FE); // same centre: not copied again
    s->Effect_Water(*original, 5, 5, 0.7);
    EXPECT_EQ(Pixel(*s, 39, 29), Pixel(*original, 39, 29));

    const auto before = Bytes(*s);
    EXPECT_EQ(ErrorOf([&] { s->Effect_Water(*original, 41, 5, 0.7); }), 9);
    EXPECT_EQ(ErrorOf([&] { s->Effect_Water(*original, 5, -1, 0.7); }), 9);
    auto otherSize = MakeSurface(20, 30);
    EXPECT_EQ(ErrorOf([&] { s->Effect_Water(*otherSize, 5, 5, 0.7); }), 9);
    EXPECT_EQ(Bytes(*s), before);
}

// The original is read through Data_Get: an original whose session is open, or the surface
// itself, is refused with the last-error text, and nothing changes (the phase included).
TEST(EffectTest, WaterRefusesAnOriginalItCannotReadSoundly) {
    auto original = MakeSurface(12, 10);
    FillNoise(*original, 5);
    auto s = Uniform(12, 10, 0);
    s->Effect_CalculateDist(*original);
    auto reference = Uniform(12, 10, 0);
    reference->Effect_CalculateDist(*original);

    original->Draw_StartSession();
    const auto before = Bytes(*s);
    s->Effect_Water(*original, 4, 4, 0.8);
    EXPECT_EQ(s->Get_LastError(), "Effect_Water: the original has a drawing session open");
    EXPECT_EQ(Bytes(*s), before);
    original->Draw_EndSession();

    s->Effect_Water(*s, 4, 4, 0.8);
    EXPECT_EQ(s->Get_LastError(), "Effect_Water: a surface cannot be its own original");
    EXPECT_EQ(Bytes(*s), before);

    // Neither refusal counted the phase: the next frame matches a surface that never saw them.
    s->Effect_Water(*original, 4, 4, 0.8);
    reference->Effect_Water(*original, 4, 4, 0.8);
    EXPECT_EQ(Bytes(*s), Bytes(*reference));
    EXPECT_NE(Bytes(*s), before);
}

TEST(EffectTest, WaterMovesPixelsAlongTheDiagonalWithinTheReach) {
    // Phase 1, frequency 1.5, attenuation 0: W = 30, 0, -30, -4, 29, ... by distance, and the
    // reach is 3 (W(1) is the last zero after a non-zero). Pixel (x, y) shows the original at
    // (x - w, y - w), clamped to the surface; columns 6 and beyond lie outside the reach.
    auto original = MakeSurface(12, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 12; ++x)
            SetPixel(*original, x, y, RGB(20 * x, 100 * y, 9));
    auto s = Uniform(12, 3, 0);
    s->Effect_CalculateDist(*original);
    s->Effect_Water(*original, 2, 1, 1.5, 0.0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 12; ++x) {
            std::pair<int, int> from{x, y};
            if (x == 0 || x == 4) from = {11, 2}; // distance 2: -30, clamped
            if (x == 5) from = {9, 2};            // distance 3: -4
            if (x == 2 && y == 1) from = {0, 0};  // the centre: 30
            EXPECT_EQ(Pixel(*s, x, y), Pixel(*original, from.first, from.second)) << x << "," << y;
        }
}

TEST(EffectTest, FirePixelHalvesTheSumAndSubtractsTheAttenuation) {
    // Only mask pixel (0, 1) burns. With a uniform buffer both sources hold the same colour,
    // so R = 2 red and G = 2 green whatever the draws; attenuation 0 gives a = 4.
    struct Case {
        std::int32_t fire, original, shown, burnt;
    };
    const Case cases[] = {
        {RGB(101, 61, 77), -1, RGB(97, 49, 0), RGB(97, 49, 0)},
        {RGB(101, 61, 77), RGB(120, 10, 33), RGB(120, 49, 33), RGB(97, 49, 0)},
        {RGB(3, 9, 200), -1, 0, 0}, // below 0: raised to 0
    };
    const std::int32_t key = RGB(255, 0, 255);
    for (const Case& c : cases) {
        auto self = Uniform(4, 4, 0), mask = Uniform(2, 2, key), fire = Uniform(2, 2, c.fire);
        auto original = Uniform(4, 4, c.original < 0 ? 0 : c.original);
        SetPixel(*mask, 1, 1, RGB(1, 2, 3));
        SetPixel(*mask, 1, 0, RGB(4, 5, 6));
        self->Effect_Fire(1, 2, 0, *mask, key, *fire, original.get(), c.original >= 0);
        EXPECT_EQ(Pixel(*fire, 0, 1), c.burnt) << c.fire;
        EXPECT_EQ(Pixel(*self, 1, 3), c.shown) << c.fire;
        EXPECT_EQ(Pixel(*fire, 1, 1), RGB(1, 2, 3));
        EXPECT_EQ(Pixel(*self, 2, 3), RGB(1, 2, 3));
        EXPECT_EQ(Pixel(*fire, 0, 0), c.fire); // the source row stays
    }
}

TEST(EffectReferenceTest, FastLoopsGiveTheSameBytes) {
    ExpectFastMatchesReference("Fire", [](clsGFX_2D& s) {
        const std::int32_t w = s.Get_Width(), h = s.Get_Height();
        clsGFX_2D mask, fire, original;
        mask.Create(w, h), fire.Create(w, h), original.Create(w, h);
        FillNoise(fire, 77);
        FillNoise(original, 78);
        mask.Color_Fill(RGB(255, 0, 0));
        mask.Draw_StartSession();
        mask.Draw_Pixel(0, h - 1, RGB(1, 2, 3));
        mask.Draw_EndSession();
        for (int frame = 0; frame < 3; ++frame) {
            s.Effect_Fire(0, 0, 25, mask, RGB(255, 0, 0), fire);
            s.Effect_Fire(0, 0, 25, mask, RGB(255, 0, 0), fire, &original, true);
        }
        s.Effect_Fire(0, -1, 25, mask, RGB(255, 0, 0), fire); // row 0 is never visited
    });
    ExpectFastMatchesReference("Water", [](clsGFX_2D& s) {
        clsGFX_2D original;
        original.Create(s.Get_Width(), s.Get_Height());
        FillNoise(original, 79);
        s.Effect_CalculateDist(original);
        for (int frame = 0; frame < 4; ++frame)
            s.Effect_Water(original, s.Get_Width() / 2, s.Get_Height() / 3, 0.9, 0.05);
    });
}

} // namespace
} // namespace tavelo::gfx::testing
