// TimerChange on the virtual clock: elapsed time from the moment the value was set back to
// the minimum, the projected total, starting and stopping through Value and Percentual, the
// counter wrapping past 2^32 ms, estimates beyond the Long range.
#include "BarFixture.h"

#include <cstdint>
#include <limits>

namespace tavelo::progressbox::testing {
namespace {

constexpr std::uint64_t TwoTo32 = std::uint64_t{1} << 32;

class Timing : public BarFixture {
  protected:
    // Moves the clock on; the TimerChange events raised meanwhile.
    std::vector<std::string> Run(std::uint64_t milliseconds) {
        events.clear();
        while (milliseconds > 0) {
            const auto step = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(milliseconds, std::numeric_limits<std::uint32_t>::max()));
            harness.Advance(step);
            milliseconds -= step;
        }
        return events;
    }
    static std::string Tick(std::int64_t elapsed, std::int64_t estimated) {
        return "TimerChange " + std::to_string(elapsed) + " " + std::to_string(estimated);
    }
};

TEST_F(Timing, FirstTickAfterTheMinimumHasNoEstimate) {
    EXPECT_TRUE(Run(1000).empty()); // a new bar does not time
    bar->setValue(0);
    EXPECT_EQ(Run(250), std::vector<std::string>{Tick(250, -1)});
    EXPECT_EQ(Run(500), (std::vector<std::string>{Tick(500, -1), Tick(750, -1)}));
}

TEST_F(Timing, EstimateIsTheProjectedTotal) {
    struct Case {
        double percent;
        std::int64_t estimate;
    };
    for (const Case& c : {Case{25, 40000}, Case{40, 25000}, Case{100.0 / 3, 30000}}) {
        bar->setValue(0);
        Run(9000);
        bar->setPercentual(c.percent);
        EXPECT_EQ(Run(1000).back(), Tick(10000, c.estimate)) << c.percent;
    }
}

TEST_F(Timing, MaximumStopsAndMinimumStartsAfresh) {
    bar->setValue(0);
    Run(1000);
    bar->setValue(100);
    EXPECT_TRUE(Run(2000).empty());
    EXPECT_FALSE(TimerOn());
    Run(130);
    bar->setValue(0);
    EXPECT_EQ(Run(250), std::vector<std::string>{Tick(250, -1)});
    // 100 % stops exactly like the maximum, 0 % starts like the minimum.
    bar->setPercentual(100);
    EXPECT_TRUE(Run(1000).empty());
    bar->setPercentual(0);
    EXPECT_EQ(Run(250), std::vector<std::string>{Tick(250, -1)});
}

TEST_F(Timing, MinimumAgainRestartsTheMeasurement) {
    bar->setValue(0);
    Run(1100);
    bar->setValue(0); // the timer keeps its pace; the count starts from now
    EXPECT_EQ(Run(150), std::vector<std::string>{Tick(150, -1)});
}

TEST_F(Timing, LoadedValuesAndRangeChangesDoNotTime) {
    persist::PropertyBag bag; // value 0, the minimum, but only as stored
    Load(bag);
    EXPECT_FALSE(TimerOn());
    bar->setMaxValue(0.5);
    bar->setMinValue(-1);
    EXPECT_TRUE(Run(1000).empty());
}

TEST_F(Timing, ElapsedTimeCrossesTheCounterWrap) {
    Run(TwoTo32 - 1000);
    bar->setValue(50);
    bar->setValue(0);
    std::vector<std::string> expected;
    for (int t = 250; t <= 2000; t += 250)
        expected.push_back(Tick(t, -1));
    EXPECT_EQ(Run(2000), expected);
    bar->setPercentual(50);
    EXPECT_EQ(Run(250), std::vector<std::string>{Tick(2250, 4500)});
}

TEST_F(Timing, TimesBeyondTheLongRangeStayAtItsLargestValue) {
    constexpr std::int64_t LongMax = std::numeric_limits<std::int32_t>::max();
    // 0.0001 % after 3 s projects 3e9 ms, more than a Long holds.
    bar->setValue(0);
    Run(2750);
    bar->setPercentual(0.0001);
    EXPECT_EQ(Run(250), std::vector<std::string>{Tick(3000, LongMax)});
    // More than 2^31 ms since the start (the counter has not wrapped yet).
    bar->setTimerChangedInterval(65535);
    bar->setValue(0);
    bar->setPercentual(50);
    const std::int64_t lastBelow = (LongMax / 65535) * 65535;
    const std::vector<std::string> ticks = Run(lastBelow + 65535);
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks[ticks.size() - 2], Tick(lastBelow, LongMax)); // 2 x elapsed overflows
    EXPECT_EQ(ticks.back(), Tick(LongMax, LongMax));
}

TEST_F(Timing, HandlerMayStopTheBarAndItsArgumentsAreNotReadBack) {
    form.OnEvent([this](control::SitedControl& c, const com::FuncInfo& e, std::span<Variant> a) {
        events.push_back(e.name);
        a[0] = Variant("not a number");
        if (e.name == "TimerChange") c.Set("Value", Variant(100.0));
    });
    bar->setValue(0);
    EXPECT_EQ(Run(2000), std::vector<std::string>{"TimerChange"});
    EXPECT_EQ(bar->Value(), 100);
}

TEST_F(Timing, HandlerMayRemoveTheBarFromItsForm) {
    form.OnEvent([this](control::SitedControl& c, const com::FuncInfo& e, std::span<Variant>) {
        events.push_back(e.name);
        if (e.name == "TimerChange") form.RemoveControl(c);
    });
    bar->setValue(0);
    std::weak_ptr<ProgressBox> weak = bar;
    bar.reset();
    sited = nullptr;
    EXPECT_EQ(Run(1000), std::vector<std::string>{"TimerChange"});
    EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace tavelo::progressbox::testing
