// Every test program runs in one locale, en_US, whatever the machine's regional settings or
// the caller's environment: results that hang on month names or separators are the same run
// by CTest or directly (LANG=it_IT.UTF-8 build/default/tests/test_datebox). A test that needs
// another locale pins it itself with a ScopedLocale.
#include "platform/locale/Locale.h"

#include <gtest/gtest.h>

namespace {

class PinnedLocale : public ::testing::Environment {
  public:
    void SetUp() override { tavelo::platform::locale::SetLocale("en_US"); }
};

[[maybe_unused]] ::testing::Environment* const pinned =
    ::testing::AddGlobalTestEnvironment(new PinnedLocale);

} // namespace
