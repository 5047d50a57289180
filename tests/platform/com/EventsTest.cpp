/*
 * Connects function sinks to a Gadget's event source and fires events through it. Arguments travel
 * as one span that the sinks may overwrite, each seeing what the one before it left, and the
 * raiser reads the result afterwards. The sink list may change while an event runs.
 */
#include "Gadget.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavelo::platform::com;
using tavelo::platform::automation::Variant;

namespace {
// QueryInterface returns an untyped pointer, so the cast must name the very interface asked for.
ConnectionPoint& EventsOf(gadget::Gadget& g) {
    auto* cpc =
        static_cast<ConnectionPointContainer*>(g.QueryInterface(IID_IConnectionPointContainer));
    return *cpc->Find(gadget::Library().Interface("__Gadget").Iid());
}
} // namespace

TEST(Events, SinksChangeByReferenceArgumentsAndTheRaiserReadsThemBack) {
    auto g = std::make_shared<gadget::Gadget>();
    g->setCaption("old");
    ConnectionPoint& cp = EventsOf(*g);
    std::vector<std::string> seen;
    cp.Advise(std::make_shared<FunctionSink>([&](const FuncInfo& e, std::span<Variant> args) {
        seen.push_back(e.name + ":" + args[1].ToString());
        args[1] = Variant("first");
    }));
    cp.Advise(std::make_shared<FunctionSink>([&](const FuncInfo&, std::span<Variant> args) {
        seen.push_back("second saw " + args[1].ToString());
        args[1] = Variant(args[1].ToString() + "+second");
    }));
    g->Fire();
    // args[1] holds the caption: "old" goes in, the first sink leaves "first", the second makes it
    // "first+second".
    EXPECT_EQ(seen, (std::vector<std::string>{"Query:old", "second saw first"}));
    EXPECT_EQ(g->Caption(), "first+second");

    // A sink that cancels: the raiser reads Cancel back and keeps its caption.
    cp.Advise(std::make_shared<FunctionSink>(
        [](const FuncInfo&, std::span<Variant> args) { args[0] = Variant(true); }));
    g->Fire();
    EXPECT_EQ(g->Caption(), "first+second");
}

TEST(Events, ASinkMayDisconnectItselfAndOthersWhileAnEventRuns) {
    auto g = std::make_shared<gadget::Gadget>();
    ConnectionPoint& cp = EventsOf(*g);
    int firstCalls = 0, secondCalls = 0;
    // Both ids are captured by reference, as Advise returns them only after the lambda exists;
    // they are set before the first Fire.
    std::uint32_t second = 0, first = 0;
    first = cp.Advise(std::make_shared<FunctionSink>([&](const FuncInfo&, std::span<Variant>) {
        ++firstCalls;
        cp.Unadvise(first);  // itself: the sink object must survive its own call
        cp.Unadvise(second); // and the next one, which then is not called
    }));
    second = cp.Advise(std::make_shared<FunctionSink>(
        [&](const FuncInfo&, std::span<Variant>) { ++secondCalls; }));
    g->Fire();
    // No sink is left for the second event, so the counts stay at 1 and 0.
    g->Fire();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(cp.SinkCount(), 0u);
    EXPECT_FALSE(cp.Unadvise(first));
    EXPECT_EQ(cp.Advise(nullptr), 0u);
}

TEST(Events, EventsAreFoundByIdAndByName) {
    ConnectionPoint cp(gadget::Library().Interface("__Gadget"));
    std::vector<std::string> names;
    cp.Advise(std::make_shared<FunctionSink>(
        [&](const FuncInfo& e, std::span<Variant>) { names.push_back(e.name); }));
    // Id 1 and the name in lower case lead to the same event description.
    cp.Fire(1, {});
    cp.Fire("changed", {});
    EXPECT_EQ(names, (std::vector<std::string>{"Changed", "Changed"}));
    EXPECT_THROW(cp.Fire("Missing", {}), std::logic_error);
}
