/*
 * Checks the names, separators and date orders of several locales, and how the current locale is
 * chosen. ForLocale returns a cached object for a normalised name, and Current follows an override
 * set in code or, without one, the environment. Both the environment and the override belong to
 * the whole process, so tests that change them go through scoped objects that put the old state
 * back.
 */
#include "platform/locale/Locale.h"
#include "platform/automation/RuntimeError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace tavelo::platform::locale {
namespace {

// Sets or clears environment variables for one test and restores them afterwards.
class ScopedEnvironment {
  public:
    // A null value removes the variable. Only the first call for a name saves the old value, so
    // setting it twice does not record the test's own value as the original.
    void Set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // The text is copied because a later setenv may invalidate the pointer that getenv
            // returned.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    // An empty optional marks a variable that did not exist, so it is removed again instead of
    // being restored as empty text.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(RegionalSettings, ItalianNamesAreLowercaseFormatForms) {
    const RegionalSettings& it = ForLocale("it_IT");
    EXPECT_EQ(it.MonthName(11), "novembre");
    EXPECT_EQ(it.MonthName(3, true), "mar");
    // Weekdays count from 1 for Sunday, so 2 is Monday.
    EXPECT_EQ(it.WeekdayName(2, true), "lun");
    EXPECT_EQ(it.WeekdayName(1), "domenica");
    EXPECT_EQ(it.DecimalSeparator(), ",");
    EXPECT_EQ(it.GroupingSeparator(), ".");
    EXPECT_EQ(it.Order(), DateOrder::DayMonthYear);
    EXPECT_EQ(it.DateSeparator(), "/");
    EXPECT_EQ(it.ShortDateFormat(), "dd/mm/yyyy");
}

TEST(RegionalSettings, EnglishAndOtherOrders) {
    const RegionalSettings& en = ForLocale("en_US");
    EXPECT_EQ(en.MonthName(11), "November");
    EXPECT_EQ(en.WeekdayName(6, true), "Fri");
    EXPECT_EQ(en.DecimalSeparator(), ".");
    EXPECT_EQ(en.GroupingSeparator(), ",");
    EXPECT_EQ(en.Order(), DateOrder::MonthDayYear);
    EXPECT_EQ(en.ShortDateFormat(), "m/d/yyyy");
    EXPECT_EQ(ForLocale("ja_JP").Order(), DateOrder::YearMonthDay);
    EXPECT_EQ(ForLocale("de_DE").DateSeparator(), ".");
}

TEST(RegionalSettings, OutOfRangeIndexIsError5) {
    const RegionalSettings& en = ForLocale("en_US");
    // The values just outside the valid months 1 to 12.
    for (int bad : {0, 13}) {
        try {
            en.MonthName(bad);
            // Reached only when the call did not throw.
            ADD_FAILURE() << bad;
        } catch (const automation::RuntimeError& e) {
            EXPECT_EQ(e.number(), 5);
        }
    }
    EXPECT_THROW(en.WeekdayName(8), automation::RuntimeError);
}

TEST(RegionalSettings, CachedPerLocaleAndNamesNormalised) {
    // Compares addresses: the encoding suffix is dropped, so both names must lead to the same
    // cached object.
    EXPECT_EQ(&ForLocale("it_IT.UTF-8"), &ForLocale("it_IT"));
    EXPECT_EQ(ForLocale("it_IT.UTF-8@euro").Name(), "it_IT");
}

TEST(EnvironmentLocale, PrecedenceAndThePosixDefault) {
    struct Case {
        const char *tavelo, *all, *time, *lang, *expected;
    };
    // The first variable set in the order TAVELO_LOCALE, LC_ALL, LC_TIME, LANG decides. "C" and
    // "POSIX" count as set: with LC_ALL "C" and LC_TIME "de_DE" the result is en_US, not de_DE.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "en_US"},
        {nullptr, nullptr, nullptr, "it_IT.UTF-8", "it_IT"},
        {nullptr, nullptr, "de_DE.UTF-8", "it_IT.UTF-8", "de_DE"},
        {nullptr, "fr_FR", "de_DE", "it_IT", "fr_FR"},
        {nullptr, "C", "de_DE", "it_IT", "en_US"},
        {nullptr, "POSIX", nullptr, nullptr, "en_US"},
        {nullptr, "C.UTF-8", nullptr, nullptr, "en_US"},
        {"it_IT", "fr_FR", nullptr, nullptr, "it_IT"},
    };
    for (const auto& c : cases) {
        // A new object for each case, so the variables are restored before the next one. All four
        // are set or removed, which keeps the machine's own settings out of the result.
        ScopedEnvironment env;
        env.Set("TAVELO_LOCALE", c.tavelo);
        env.Set("LC_ALL", c.all);
        env.Set("LC_TIME", c.time);
        env.Set("LANG", c.lang);
        EXPECT_EQ(EnvironmentLocaleName(), c.expected) << (c.all ? c.all : "-");
    }
}

TEST(CurrentLocale, CodeOverridesTheEnvironmentAndReferencesStayValid) {
    // Declared first, so it is destroyed last, after the environment has been restored. The
    // override is copied into a string because the calls below replace it.
    const ScopedLocale restored{std::string(LocaleOverride())}; // the program's pinned locale
    ScopedEnvironment env;
    env.Set("TAVELO_LOCALE", "en_US");
    SetLocale("");
    // This reference is kept across the switches below to show that changing the locale does not
    // destroy the earlier settings.
    const RegionalSettings& before = Current();
    EXPECT_EQ(before.Name(), "en_US");
    {
        ScopedLocale it("it_IT");
        EXPECT_EQ(Current().Name(), "it_IT");
        EXPECT_EQ(LocaleOverride(), "it_IT");
    }
    EXPECT_EQ(Current().Name(), "en_US");
    EXPECT_EQ(before.MonthName(1), "January"); // still alive after the switches
    env.Set("TAVELO_LOCALE", "it_IT");
    SetLocale(""); // back to the environment, read again
    EXPECT_EQ(Current().Name(), "it_IT");
    SetLocale("");
}

} // namespace
} // namespace tavelo::platform::locale
