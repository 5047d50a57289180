#pragma once
// The system code page (Windows-1252) that the "A" text calls take: conversion from and to
// UTF-8. Characters the code page lacks become "?"; malformed UTF-8 bytes become "?" too.
#include <string>
#include <string_view>

namespace tavelo::platform::gdi {

std::string Utf8ToSystemCodePage(std::string_view utf8);
std::string SystemCodePageToUtf8(std::string_view ansi);
// The Unicode code point of one code-page byte (undefined bytes map to themselves).
char32_t SystemCodePageToUnicode(unsigned char byte) noexcept;

} // namespace tavelo::platform::gdi
