#pragma once
// Readable names for the cases of a parameterised suite: the case's position and a text that
// tells it apart, with what a test name cannot hold turned into '_'. Without them a case is
// named by the raw bytes of its parameter, addresses included, so its name changes from
// build to build.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace tavelo::testsupport {

inline std::string CaseName(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index);
    if (!text.empty()) name += '_';
    for (char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The name generator of an INSTANTIATE_TEST_SUITE_P that names each case by describe(param).
template <class Describe> auto NamedBy(Describe describe) {
    return [describe](const auto& info) { return CaseName(info.index, describe(info.param)); };
}

} // namespace tavelo::testsupport
