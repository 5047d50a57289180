#include "EffectTestSupport.h"

#include <climits>
#include <vector>

namespace tavelo::gfx::testing {
namespace {

std::vector<std::int32_t> Kernel(std::int32_t size, std::int32_t centre) {
    std::vector<std::int32_t> k(static_cast<std::size_t>(size * size), 0);
    k[static_cast<std::size_t>(size * size / 2)] = centre;
    return k;
}

TEST(FilterTest, CustomKernelChecksInOrderAndKeepsTheOldKernel) {
    struct Case {
        std::int32_t size, weight;
        const char* message;
    };
    const Case cases[] = {
        {4, 0, "Filter_StandardFilterSetCustom; size must be an odd number"},
        {1, 1,
         "Filter_StandardFilterSetCustom: Invalid size; size should be an odd number from 3 to 9"},
        {11, 1,
         "Filter_StandardFilterSetCustom: Invalid size; size should be an odd number from 3 to 9"},
        {3, 0, "Filter_StandardFilterSetCustom: Invalid weight; weight must be different from 0"},
    };
    auto s = Uniform(5, 5, RGB(100, 100, 100));
    ASSERT_TRUE(s->Filter_StandardFilterSetCustom(3, Kernel(3, 2), 1)); // doubles every channel
    for (const Case& c : cases) {
        EXPECT_FALSE(s->Filter_StandardFilterSetCustom(c.size, Kernel(11, 1), c.weight)) << c.size;
        EXPECT_EQ(s->Get_LastError(), c.message) << c.size;
    }
    s->Filter_StandardFilter();
    EXPECT_EQ(Pixel(*s, 2, 2), RGB(200, 200, 200));
    EXPECT_EQ(Pixel(*s, 0, 0), RGB(100, 100, 100));
    EXPECT_EQ(ErrorOf([&] { s->Filter_StandardFilterSetCustom(5, Kernel(3, 1), 1); }), 9);
}

TEST(FilterTest, StandardKernelsOnUniformAndSparseSurfaces) {
    struct Case {
        std::int32_t type, add, before, inside;
    };
    const Case cases[] = {
        {0, 0, 100, 100},
        {8, 0, 100, 0},                   // -1 x the value, clamped
        {8, RGB(128, 128, 128), 100, 28}, // -100 \ 1 + 128
        {6, RGB(128, 128, 128), 100, 128},
        {3, 0, 77, 77},
        {4, 0, 10, 10 * 7 / 7},
    };
    for (const Case& c : cases) {
        auto s = Uniform(7, 6, RGB(c.before, c.before, c.before));
        s->Filter_StandardFilter(c.type, c.add);
        EXPECT_EQ(Pixel(*s, 3, 3), RGB(c.inside, c.inside, c.inside)) << c.type;
        EXPECT_EQ(Pixel(*s, 0, 3), RGB(c.before, c.before, c.before)) << c.type; // the border stays
    }

    // Type 6 takes +1 from above-left and -1 from below-right (y counts from the bottom).
    auto dot = Uniform(7, 7, 0);
    SetPixel(*dot, 3, 3, RGB(100, 0, 0));
    dot->Filter_StandardFilter(6);
    EXPECT_EQ(Pixel(*dot, 4, 2), RGB(100, 0, 0));
    EXPECT_EQ(Pixel(*dot, 2, 4), 0);
    EXPECT_EQ(Pixel(*dot, 3, 3), 0);

    // The division truncates toward zero: -3 \ 2 is -1.
    auto s = Uniform(3, 3, RGB(1, 1, 1));
    ASSERT_TRUE(s->Filter_StandardFilterSetCustom(3, Kernel(3, -3), 2));
    s->Filter_StandardFilter(-1, RGB(128, 0, 5));
    EXPECT_EQ(Pixel(*s, 1, 1), RGB(127, 0, 4));

    // A 5 x 5 kernel leaves a border of two.
    auto noisy = MakeSurface(9, 9), copy = MakeSurface(9, 9);
    FillNoise(*noisy, 9);
    FillNoise(*copy, 9);
    noisy->Filter_StandardFilter(1);
    for (int i = 0; i < 9; ++i)
        for (int border : {0, 1, 7, 8}) {
            EXPECT_EQ(Pixel(*noisy, i, border), Pixel(*copy, i, border));
            EXPECT_EQ(Pixel(*noisy, border, i), Pixel(*copy, border, i));
        }
}

TEST(FilterTest, NoKernelWrongDepthAndOverflow) {
    auto s = MakeSurface(5, 5);
    FillNoise(*s, 2);
    const auto before = Bytes(*s);
    s->Filter_StandardFilter();
    EXPECT_NE(s->Get_LastError().find("no kernel"), std::string::npos);
    s->Filter_StandardFilter(9); // not a standard type: still no kernel
    EXPECT_EQ(Bytes(*s), before);

    auto deep = MakeSurface(5, 5, 16);
    deep->Filter_StandardFilter(0);
    EXPECT_EQ(deep->Get_LastError(), "Filter_StandardFilter is only for 24bit depth images");
    deep->Filter_Smoothing();
    EXPECT_EQ(deep->Get_LastError(), "Filter_Smoothing is only for 24bit depth images");
    deep->Filter_EdgeDetection();
    EXPECT_EQ(deep->Get_LastError(), "Filter_EdgeDetection is only for 24bit depth images");

    auto white = Uniform(3, 3, 0xFFFFFF);
    ASSERT_TRUE(white->Filter_StandardFilterSetCustom(3, Kernel(3, INT_MAX / 100), 1));
    EXPECT_EQ(ErrorOf([&] { white->Filter_StandardFilter(); }), 6);
}

TEST(FilterTest, SmoothingKeepsLinesOnlyWithTheCross) {
    auto tiny = MakeSurface(4, 4);
    FillNoise(*tiny, 8);
    const auto before = Bytes(*tiny);
    tiny->Filter_Smoothing(true);
    tiny->Filter_Smoothing(false);
    EXPECT_EQ(Bytes(*tiny), before);

    for (bool preserve : {true, false}) {
        auto s = Uniform(7, 7, 0);
        for (int y = 0; y < 7; ++y)
            SetPixel(*s, 3, y, 0xFFFFFF);
        s->Filter_Smoothing(preserve);
        for (int y = 2; y <= 4; ++y)
            EXPECT_EQ(Pixel(*s, 3, y), preserve ? 0xFFFFFF : 0) << y;
        EXPECT_EQ(Pixel(*s, 3, 0), 0xFFFFFF); // the two outermost rows are never visited
        EXPECT_EQ(Pixel(*s, 3, 6), 0xFFFFFF);
    }

    // In place: (2,2) sees four dark pixels among nine and turns bright; (2,3) then sees four
    // dark ones instead of the five a copy would still hold, so it turns bright too.
    auto spot = Uniform(5, 6, RGB(200, 200, 200));
    for (auto [x, y] : {std::pair{2, 2}, {2, 3}, {1, 3}, {3, 3}, {1, 4}})
        SetPixel(*spot, x, y, 0);
    spot->Filter_Smoothing(false);
    EXPECT_EQ(Pixel(*spot, 2, 2), RGB(200, 200, 200));
    EXPECT_EQ(Pixel(*spot, 2, 3), RGB(200, 200, 200));
}

TEST(FilterTest, EdgeDetectionTurnsUniformAreasBlack) {
    auto s = Uniform(6, 6, RGB(90, 40, 10));
    s->Filter_EdgeDetection();
    EXPECT_EQ(Pixel(*s, 2, 3), 0);
    EXPECT_EQ(Pixel(*s, 0, 0), RGB(90, 90, 90)); // the border only goes grey (largest channel)
}

TEST(FilterReferenceTest, FastLoopsGiveTheSameBytes) {
    for (std::int32_t type = 0; type <= 8; ++type)
        ExpectFastMatchesReference("StandardFilter " + std::to_string(type), [type](clsGFX_2D& s) {
            s.Filter_StandardFilter(type, RGB(3, 128, 250));
        });
    // The rows a kernel still needs move through a ring of half + 1 old rows: every size,
    // with one tap per entry and as column-times-row factors, over rows and widths across
    // the vector blocks.
    const auto custom = [](std::int32_t size, bool separable, std::int32_t weight) {
        return [=](clsGFX_2D& s) {
            std::vector<std::int32_t> k(static_cast<std::size_t>(size * size));
            for (std::int32_t j = 0; j < size; ++j)
                for (std::int32_t i = 0; i < size; ++i)
                    k[static_cast<std::size_t>(j * size + i)] =
                        separable ? (i % 3 - 1) * (j % 2 ? -1 : 1) : (i * 7 + j * 5) % 3 - 1;
            s.Filter_StandardFilterSetCustom(size, k, weight);
            s.Filter_StandardFilter(-1, RGB(9, 0, 200));
        };
    };
    for (const std::int32_t size : {3, 5, 7, 9})
        for (const bool separable : {false, true})
            ExpectFastMatchesReference("custom " + std::to_string(size) +
                                           (separable ? " separable" : ""),
                                       custom(size, separable, separable ? -5 : 3), EdgeSizes(), 1);
    ExpectFastMatchesReference(
        "StandardFilter 0, edges", [](clsGFX_2D& s) { s.Filter_StandardFilter(0); }, EdgeSizes(),
        1);
    // Rows are covered by blocks of 16, 32 and 64 bytes and one last block that ends with
    // the row: widths whose interior or whole row is just short of, exactly or just past a
    // block of each width, for kernels of both passes and of taps, with a unit weight of -1.
    const Sizes blockEdges = {{20, 4}, {22, 5}, {23, 3}, {34, 4}, {35, 6},  {36, 3},
                              {44, 5}, {66, 4}, {67, 3}, {68, 5}, {72, 10}, {86, 4}};
    for (const std::int32_t type : {0, 1, 4})
        ExpectFastMatchesReference(
            "StandardFilter " + std::to_string(type) + ", block edges",
            [type](clsGFX_2D& s) { s.Filter_StandardFilter(type, RGB(250, 1, 77)); }, blockEdges);
    ExpectFastMatchesReference("custom 3, weight -1, block edges", custom(3, false, -1),
                               blockEdges);
    ExpectFastMatchesReference("custom 9 separable, block edges", custom(9, true, 7), blockEdges);
    ExpectFastMatchesReference(
        "Smoothing cross", [](clsGFX_2D& s) { s.Filter_Smoothing(true); }, EdgeSizes(), 1);
    ExpectFastMatchesReference(
        "Smoothing square", [](clsGFX_2D& s) { s.Filter_Smoothing(false); }, EdgeSizes(), 1);
    // The square's strips replace 30 columns each (x = 2 .. 31, 32 .. 61, ...) in lanes of
    // 32-byte vectors: widths that end a strip exactly, one column into the next and across
    // the vector edges within a strip, on heights from the smallest up to several wavefront
    // fills.
    const Sizes stripEdges = {{34, 5},  {35, 6},  {36, 9}, {13, 40}, {14, 8}, {24, 17},
                              {64, 12}, {65, 40}, {66, 7}, {94, 33}, {95, 8}, {96, 70}};
    ExpectFastMatchesReference(
        "Smoothing square, strip edges", [](clsGFX_2D& s) { s.Filter_Smoothing(false); },
        stripEdges, 2);
    // The cross runs in bands of 16 rows from row 2 (8 with 256-bit vectors), taken in square
    // blocks of steps: heights whose last replaced row ends a band exactly (20, 36, 52), is
    // one row into the next (21, 37, 53) or elsewhere, on widths short of a whole block, with
    // one inner block and with several.
    const Sizes bandEdges = {{5, 20},  {6, 21},  {20, 36}, {31, 37}, {32, 19}, {33, 28},
                             {47, 52}, {48, 53}, {49, 44}, {80, 66}, {97, 69}};
    ExpectFastMatchesReference(
        "Smoothing cross, band edges", [](clsGFX_2D& s) { s.Filter_Smoothing(true); }, bandEdges,
        2);
    ExpectFastMatchesReference("EdgeDetection", [](clsGFX_2D& s) { s.Filter_EdgeDetection(); });
}

} // namespace
} // namespace tavelo::gfx::testing
