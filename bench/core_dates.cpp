// Throughput of the date services the calendar leans on at every redraw (42 cells plus
// headers): one-token Format, the composed hand-off pattern, and DateSerial.
#include "platform/automation/Runtime.h"
#include "platform/dates/Dates.h"
#include "platform/locale/Locale.h"

#include <benchmark/benchmark.h>
#include <unicode/smpdtfmt.h>

using namespace tavelo::platform;

namespace {

void BM_FormatDay(benchmark::State& state) {
    locale::ScopedLocale pinned("it_IT");
    automation::Date d(38051.75);
    for (auto _ : state) {
        std::string s = dates::Format(d, "dd");
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatDay);

// The same two digits through an ICU formatter, for scale: what a call per cell would cost.
void BM_IcuFormatDay(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString("dd"), icu::Locale("it_IT"), status);
    UDate when = (38051.75 - 25569.0) * 86400000.0; // the same instant, in ms since 1970
    for (auto _ : state) {
        icu::UnicodeString text;
        format.format(when, text);
        std::string s;
        text.toUTF8String(s);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IcuFormatDay);

void BM_FormatWeekdayName(benchmark::State& state) {
    locale::ScopedLocale pinned("it_IT");
    automation::Date d(38051.75);
    for (auto _ : state) {
        std::string s = dates::Format(d, "ddd");
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatWeekdayName);

void BM_FormatHandOff(benchmark::State& state) {
    automation::Date d(38051.75);
    for (auto _ : state) {
        std::string s = dates::Format(d, "dd/mm/yyyy");
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatHandOff);

void BM_DateSerial(benchmark::State& state) {
    int day = 1;
    for (auto _ : state) {
        automation::Date d = dates::DateSerial(2004, 3, day);
        benchmark::DoNotOptimize(d);
        day = day == 400 ? -400 : day + 1; // carries in both directions
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateSerial);

void BM_CDate(benchmark::State& state) {
    locale::ScopedLocale pinned("it_IT");
    for (auto _ : state) {
        automation::Date d = automation::CDate("05/03/2004 18:30");
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CDate);

} // namespace

BENCHMARK_MAIN();
