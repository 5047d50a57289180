/*
 * Drives a Gadget by name and by id, the way late-bound callers do. Values go through the dispatch
 * layer, are coerced to the type the property declares and reach the typed C++ member; a failure
 * comes back as a runtime error number, or as a DispatchResult through TryInvoke. The later tests
 * check type tests, the completeness check of a binding and the counting by which a module knows
 * that it may be unloaded.
 */
#include "Gadget.h"

#include "platform/automation/RuntimeError.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavelo::platform;
using namespace tavelo::platform::com;
using automation::Date;
using automation::Variant;

namespace {

// Reads the value back after the put, so the caller sees what the coercion stored rather than what
// it passed in.
Variant Let(Dispatchable& o, std::string_view name, Variant v) {
    SetProperty(o, name, v);
    return GetProperty(o, name);
}

// Takes a std::function so that a table can hold calls of different shapes; other exceptions pass
// through and fail the test.
int ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const automation::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(Dispatch, PropertiesAreCoercedToTheirDeclaredTypes) {
    auto g = std::make_shared<gadget::Gadget>();
    struct Case {
        const char* property;
        Variant value;
        Variant expected;
    } cases[] = {
        {"Caption", Variant(12), Variant("12")},
        {"Count", Variant("12"), Variant(std::int16_t{12})},
        {"Count", Variant(2.5), Variant(std::int16_t{2})}, // halves to even
        {"Count", Variant(true), Variant(std::int16_t{-1})},
        {"Ratio", Variant(std::int16_t{3}), Variant(3.0)},
        {"When", Variant(38051.5), Variant(Date(38051.5))},
        {"Mode", Variant(std::int16_t{1}), Variant(std::int32_t{1})},
        // Colours are unsigned: a system colour written as a number keeps its bit pattern.
        {"Color", Variant(2147483653.0), Variant(static_cast<std::int32_t>(0x80000005u))},
        {"Color", Variant(std::int32_t{0xFF}), Variant(std::int32_t{0xFF})},
    };
    for (const auto& c : cases) {
        Variant got = Let(*g, c.property, c.value);
        EXPECT_EQ(got, c.expected) << c.property << " = " << c.value.ToString();
    }
    // The rows share one object, so the last Color row, 0xFF, is what it still holds, here read as
    // unsigned through C++.
    EXPECT_EQ(g->Color(), 0xFFu);
}

TEST(Dispatch, ErrorsCarryTheRuntimeNumbers) {
    auto g = std::make_shared<gadget::Gadget>();
    Variant one[1] = {Variant(1)};
    // The numbers tell the causes apart: a plain value for Font is 424, an object that is no font
    // is 13; a member that does not exist, or a method used as a property, is 438.
    struct Case {
        const char* what;
        std::function<void()> call;
        int error;
    } cases[] = {
        {"unknown member", [&] { GetProperty(*g, "Nope"); }, 438},
        {"unknown DISPID", [&] { g->Invoke(0x12345, InvokeKind::PropertyGet, {}); }, 438},
        {"Integer overflow", [&] { SetProperty(*g, "Count", Variant(40000)); }, 6},
        {"not a number", [&] { SetProperty(*g, "Count", Variant("abc")); }, 13},
        {"read-only", [&] { SetProperty(*g, "Handle", Variant(1)); }, 383},
        {"object required", [&] { SetProperty(*g, "Font", Variant(1)); }, 424},
        {"wrong object", [&] { SetProperty(*g, "Font", Variant(automation::ObjectPtr(g))); }, 13},
        {"get with arguments",
         [&] { g->Invoke(g->IdOfName("Caption"), InvokeKind::PropertyGet, one); }, 450},
        {"too few arguments", [&] { CallByName(*g, "Add", InvokeKind::Method, one); }, 450},
        {"method is no property", [&] { SetProperty(*g, "Add", Variant(1)); }, 438},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.call), c.error) << c.what;
    // A failed let leaves the property as it was.
    EXPECT_EQ(g->Count(), 0);
}

TEST(Dispatch, TryInvokeTurnsErrorsIntoResults) {
    auto g = std::make_shared<gadget::Gadget>();
    Variant arg[1] = {Variant(70000)};
    DispatchResult r = TryInvoke(*g, g->IdOfName("Count"), InvokeKind::PropertyPut, arg);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, 6);
    EXPECT_FALSE(r.description.empty());
    r = TryInvoke(*g, 0x68030007, InvokeKind::PropertyGet, {});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.value, Variant(4242));
}

TEST(Dispatch, MethodsTakeArgumentsAndReadBackByReferenceOnes) {
    auto g = std::make_shared<gadget::Gadget>();
    // Lower-case add finds Add, and the text "40" is coerced before the sum: 40 + 2 = 42.
    Variant args[2] = {Variant("40"), Variant(2.0)};
    EXPECT_EQ(CallByName(*g, "add", InvokeKind::Method, args), Variant(42));
    Variant n[1] = {Variant(std::int16_t{9})};
    // Bump writes its result into the caller's array, so n has to outlive the call.
    CallByName(*g, "Bump", InvokeKind::Method, n);
    EXPECT_EQ(n[0], Variant(10));
}

TEST(Dispatch, ObjectPropertiesTravelAsStandardFonts) {
    auto g = std::make_shared<gadget::Gadget>();
    auto font = std::make_shared<gdi::StdFont>("Arial", 12.0, true);
    SetProperty(*g, "Font", FontVariant(font));
    EXPECT_EQ(g->Font(), font); // shared, not copied
    // Late-bound access through the font object itself.
    auto fontObject = AsDispatch(GetProperty(*g, "Font"));
    ASSERT_NE(fontObject, nullptr);
    EXPECT_EQ(GetProperty(*fontObject, "Name"), Variant("Arial"));
    // Set through the dispatch interface, seen through the original pointer: both lead to the same
    // font.
    SetProperty(*fontObject, "Italic", Variant(true));
    EXPECT_TRUE(font->Italic());
    // Nothing is accepted as an empty object.
    SetProperty(*g, "Font", Variant(automation::ObjectPtr()));
    EXPECT_EQ(g->Font(), nullptr);
}

TEST(Dispatch, TypeTestFollowsTheDefaultInterfaceAndOlderIds) {
    auto g = std::make_shared<gadget::Gadget>();
    const auto& lib = gadget::Library();
    EXPECT_TRUE(TypeOf(*g, lib.CoClass("Gadget")));
    EXPECT_TRUE(TypeOf(*g, Guid::FromString("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1E9}")));
    EXPECT_TRUE(TypeOf(*g, IID_IDispatch));
    EXPECT_FALSE(TypeOf(*g, lib.Interface("__Gadget"))); // raised, not implemented
    auto font = AsDispatch(FontVariant(std::make_shared<gdi::StdFont>()));
    EXPECT_FALSE(TypeOf(*font, lib.CoClass("Gadget")));
}

namespace {
// Binding() needs no body: no Partial is constructed here, and the test builds its binding by
// hand.
struct Partial final : DispatchObject<Partial> {
    std::string Caption() const { return {}; }
    static const DispatchBinding<Partial>& Binding();
};
} // namespace

TEST(Dispatch, AnIncompleteBindingNamesWhatIsMissing) {
    using Self = Partial;
    DispatchBinding<Self> b(gadget::Library().CoClass("Gadget"));
    // Caption gets a get entry but no let, Count a hand-written get, and Bump nothing, so Complete
    // has entries to miss.
    b.Get(TAVELO_GET(Caption))
        .Raw("Count", InvokeKind::PropertyGet,
             [](Partial&, std::span<Variant>, const FuncInfo&) { return Variant(); });
    try {
        b.Complete();
        // FAIL returns from the test and throws no logic_error, so the catch below cannot swallow
        // it.
        FAIL() << "Complete accepted a partial binding";
    } catch (const std::logic_error& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("Caption"), std::string::npos); // the let entry
        EXPECT_NE(what.find("Bump"), std::string::npos);
    }
    // An unknown name is refused at once, without waiting for Complete.
    EXPECT_THROW(b.Get("NoSuchMember", &Self::Caption), std::logic_error);
}

TEST(Dispatch, FactoriesCountTheirObjects) {
    // Declared before the factory, which updates it, so that it outlives it.
    ModuleCounts counts;
    FunctionClassFactory factory(Guid{}, counts, [] { return std::make_shared<gadget::Gadget>(); });
    EXPECT_TRUE(counts.CanUnload());
    auto a = factory.CreateInstance();
    auto b = factory.CreateInstance();
    EXPECT_EQ(counts.Objects(), 2);
    a.reset();
    // b is still alive: one object is enough to keep the module.
    EXPECT_FALSE(counts.CanUnload());
    b.reset();
    EXPECT_TRUE(counts.CanUnload());
    factory.LockServer(true);
    EXPECT_FALSE(counts.CanUnload());
    factory.LockServer(false);
    factory.LockServer(false); // an extra unlock never goes below zero
    EXPECT_TRUE(counts.CanUnload());
}
