#pragma once
// The one cap on pictures whose size the data does not bound: compressed images (run-length
// bitmaps, PNG, JPEG, GIF) can claim a huge size in a few bytes, so none may decode to more
// pixels than this, whatever its header says.
#include <cstdint>

namespace tavelo::platform::gdi::detail {

inline constexpr std::int64_t kMaxDecodedPixels = std::int64_t{1} << 24;

} // namespace tavelo::platform::gdi::detail
