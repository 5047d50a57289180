/*
 * Checks the type descriptions that the COM layer builds in memory, using the library declared in
 * Gadget.h as the sample. Identifiers are parsed and printed first, then members, classes and
 * enums are looked up in the finished library, and last the whole library is dumped as text and
 * searched. One test builds a small library of its own, because it has to provoke refusals and the
 * shared sample is handed out as const.
 */
#include "Gadget.h"

#include <gtest/gtest.h>

using namespace tavelo::platform::com;

TEST(Guid, ParsesAndPrintsRoundTrip) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"{3C9F2B70-5D14-4E6A-9B27-0A8E1F4D6C02}", true},
        {"3c9f2b70-5d14-4e6a-9b27-0a8e1f4d6c02", true},
        {"{3C9F2B70-5D14-4E6A-9B27-0A8E1F4D6C0}", false},  // short
        {"{3C9F2B70-5D14-4E6A-9B27-0A8E1F4D6C0G}", false}, // not hex
        {"{3C9F2B70+5D14-4E6A-9B27-0A8E1F4D6C02}", false}, // wrong separator
        {"(3C9F2B70-5D14-4E6A-9B27-0A8E1F4D6C02)", false}, // wrong braces
        {"", false},
    };
    // Both valid texts name the same identifier, so one expected string serves for both: lower
    // case without braces goes in, upper case with braces comes out.
    for (const auto& c : cases) {
        auto g = Guid::Parse(c.text);
        EXPECT_EQ(g.has_value(), c.valid) << c.text;
        if (g) {
            EXPECT_EQ(g->ToString(), "{3C9F2B70-5D14-4E6A-9B27-0A8E1F4D6C02}");
        }
    }
    // Evaluated while compiling, so the identifier has to stay usable in constant expressions. The
    // first byte of the fourth group, 9B of 9B27, lands in Data4[0].
    static_assert(IID_IDispatch.Data1 == 0x3C9F2B70 && IID_IDispatch.Data4[0] == 0x9B);
}

TEST(TypeInfo, MembersAreFoundByIdAndByNameInAnyCase) {
    const auto& iface = gadget::Library().Interface("_Gadget");
    const MemberInfo* caption = iface.FindMember("cAPTION");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->id, 0x68030001);
    // The same pointer is expected, not just equal contents: looking up by id and by name must
    // lead to one record.
    EXPECT_EQ(iface.FindMember(0x68030001), caption);
    // A negative get, put or putRef means the member lacks that accessor. Caption is declared
    // GetLet, so it has get and put but no putRef.
    EXPECT_GE(caption->get, 0);
    EXPECT_GE(caption->put, 0);
    EXPECT_LT(caption->putRef, 0);
    const FuncInfo* get = iface.Find("Caption", InvokeKind::PropertyGet);
    EXPECT_EQ(get->category, "Aspetto");
    EXPECT_EQ(get->helpString, "Set or retrieve the caption");
    // The font is get/set (an object), answering to the standard font identifier.
    const MemberInfo* font = iface.FindMember(DISPID_FONT);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name, "Font");
    EXPECT_GE(font->putRef, 0);
    EXPECT_LT(font->put, 0);
    EXPECT_EQ(iface.Find("Handle", InvokeKind::PropertyGet)->flags, FuncFlags::NonBrowsable);
    EXPECT_EQ(iface.IdOfName("Nope"), DISPID_UNKNOWN);
    // An older interface identifier is still answered to.
    EXPECT_TRUE(iface.Answers(Guid::FromString("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1E9}")));
    EXPECT_EQ(
        gadget::Library().FindInterface(Guid::FromString("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1E9}")),
        &iface);
}

TEST(TypeInfo, BuildingFaultsAreRefused) {
    TypeLibrary lib("L", Guid{}, 1, 0, 0, 0);
    auto& i = lib.AddInterface("I", Guid{}, InterfaceKind::Dual, 0);
    // GetLet claims id 1, the name A and both its get and put, which is what the next four calls
    // collide with.
    i.Property("A", 1, TypeRef::Long(), Access::GetLet);
    EXPECT_THROW(i.Property("B", 1, TypeRef::Long(), Access::Get), std::logic_error); // id taken
    EXPECT_THROW(i.Property("a", 2, TypeRef::Long(), Access::Get), std::logic_error); // name taken
    EXPECT_THROW(i.Property("A", 1, TypeRef::Long(), Access::Get), std::logic_error); // get twice
    EXPECT_THROW(i.Method("A", 1), std::logic_error);                                 // both kinds
    EXPECT_THROW(lib.AddInterface("I", Guid{}, InterfaceKind::Dual, 0), std::logic_error);
    EXPECT_THROW(lib.CoClass("Missing"), std::logic_error);
}

TEST(TypeInfo, ClassesKnowTheirDefaultAndSourceInterfaces) {
    const auto& cls = gadget::Library().CoClass("Gadget");
    // Neither interface was marked as default by hand; they are the ones passed to Implements and
    // Source.
    EXPECT_EQ(cls.DefaultInterface()->Name(), "_Gadget");
    EXPECT_EQ(cls.DefaultSource()->Name(), "__Gadget");
    EXPECT_TRUE(cls.IsControl());
    const auto* e = gadget::Library().FindEnum("eMode");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Find(1)->name, "Right Justify");
    EXPECT_EQ(e->Find("Left Justify")->value, 0);
}

TEST(TypeInfo, DumpShowsEveryKindOfEntry) {
    std::string idl = gadget::Library().Dump();
    // Each text is looked for on its own, so the order of the entries is not checked, but spacing
    // and attribute order within an entry are. Positive ids print in hex and the font's negative
    // one as -512.
    for (const char* expected : {
             "library TestLib",
             "version(1.2)",
             "lcid(0x409)",
             "control",
             "[helpstring(\"Left Justify\")] Left Justify = 0,",
             "} eMode;",
             "typedef [uuid(0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1E9), hidden] _Gadget* Gadget___v0;",
             "dispinterface __Gadget",
             "[id(0x2)] void Query([in, out] VARIANT_BOOL* Cancel, [in, out] BSTR* Text);",
             "interface _Gadget : IDispatch",
             "[id(0x68030001), propget, helpstring(\"Set or retrieve the caption\"), "
             "category(\"Aspetto\")] BSTR Caption();",
             "[id(0x68030001), propput, helpstring(\"Set or retrieve the caption\"), "
             "category(\"Aspetto\")] void Caption([in] BSTR RHS);",
             "[id(0x68030007), propget, nonbrowsable, helpstring(\"Retrieve the handle\")] long "
             "Handle();",
             "[id(-512), propputref] void Font([in] Font* RHS);",
             "coclass Gadget",
             "[default, source] dispinterface __Gadget;",
         })
        EXPECT_NE(idl.find(expected), std::string::npos) << "missing: " << expected << "\n" << idl;
}
