#pragma once
// The demo's own pictures, drawn here rather than shipped as files: small 24-bit bitmaps on a
// magenta ground (the buttons' default mask colour), as the BMP bytes a form file stores.
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavelo::host {

// "calendar", "check", "cross", "arrow", "star"; any other name gives an empty vector.
std::vector<std::uint8_t> DemoPictureBmp(std::string_view name);

} // namespace tavelo::host
