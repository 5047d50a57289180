/*
 * Checks the toolbox pictures twice, first as raw bytes against the BMP header layout and then as
 * decoded by the platform's picture loader, so a picture must satisfy both.
 */
#include "frame/ToolboxBitmaps.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace tavelo::frame {
namespace {

namespace gdi = platform::gdi;

// Reads four bytes in little-endian order, the byte order of BMP headers. The top byte is cast to
// unsigned before the shift, because 0x80 or more shifted by 24 does not fit a signed int.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Each toolbox picture is a 16 x 15, 24-bit bitmap that the platform's picture loader reads,
// and the three are different pictures.
TEST(ToolboxBitmaps, AreDistinctSixteenByFifteenTrueColourBitmaps) {
    std::set<std::vector<std::uint8_t>> seen;
    for (int id : {ProgressBoxBitmapResource, CommandBoxBitmapResource, DateBoxBitmapResource}) {
        SCOPED_TRACE(id);
        auto bytes = ToolboxBitmap(id);
        // File header, info header and pixels: 14 + 40 + 720 = 774 bytes. A row of 16 pixels takes
        // 48 bytes, already a multiple of four, so no padding is added.
        ASSERT_EQ(bytes.size(), 14u + 40u + 16u * 3u * 15u);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(U32(bytes, 2), bytes.size());
        EXPECT_EQ(U32(bytes, 18), 16u); // width
        EXPECT_EQ(U32(bytes, 22), 15u); // height, bottom-up
        EXPECT_EQ(bytes[28], 24);       // bits per pixel

        auto picture = gdi::LoadPictureFromBytes(bytes);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Type(), gdi::PICTYPE_BITMAP);
        EXPECT_EQ(picture->PixelWidth(), 16);
        EXPECT_EQ(picture->PixelHeight(), 15);
        gdi::BITMAP record;
        ASSERT_NE(gdi::GetObjectA(picture->Bitmap(), sizeof record, &record), 0);
        EXPECT_EQ(record.bmBitsPixel, 24);

        EXPECT_TRUE(seen.emplace(bytes.begin(), bytes.end()).second);
    }
    // Identifiers outside the three give an empty result instead of an error.
    EXPECT_TRUE(ToolboxBitmap(30003).empty());
    EXPECT_TRUE(ToolboxBitmap(0).empty());
}

} // namespace
} // namespace tavelo::frame
