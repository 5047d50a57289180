#include "platform/persist/PropertyBag.h"

#include "platform/com/StdObjects.h"

#include <gtest/gtest.h>

using namespace tavelo::platform;
using automation::Date;
using automation::Variant;
using persist::PropertyBag;

TEST(PropertyBag, WritesOnlyWhatDiffersFromTheDefault) {
    PropertyBag bag;
    struct Case {
        const char* name;
        Variant value, def;
        bool stored;
    } cases[] = {
        {"Appearance", Variant(std::int16_t{1}), Variant(std::int32_t{1}),
         false}, // same number, other width
        {"BackColor", Variant(std::int32_t(0x80000005u)), Variant(std::int32_t(0x80000005u)),
         false},
        {"Enabled", Variant(false), Variant(true), true},
        {"Value", Variant(Date(0.0)), Variant(0.0), false},
        {"MinDate", Variant(Date(-657434.0)), Variant(Date(-657434.0)), false},
        {"Text", Variant("x"), Variant("X"), true},                // text compares exactly
        {"Caption", Variant("1"), Variant(std::int32_t{1}), true}, // text is not a number
        {"Tag", Variant(), Variant(), false},
        {"Ratio", Variant(0.1f), Variant(0.1), true}, // 0.1f is not 0.1
    };
    for (const auto& c : cases) {
        bag.WriteProperty(c.name, c.value, c.def);
        EXPECT_EQ(bag.Contains(c.name), c.stored) << c.name;
    }
    // Reading gives the stored value, or the default.
    EXPECT_EQ(bag.ReadProperty("enabled", Variant(true)), Variant(false));
    EXPECT_EQ(bag.ReadProperty("Appearance", Variant(std::int16_t{1})), Variant(std::int16_t{1}));
    // Writing the default again drops a stored value.
    bag.WriteProperty("Enabled", Variant(true), Variant(true));
    EXPECT_FALSE(bag.Contains("Enabled"));
    EXPECT_EQ(bag.Entries().front().name, "Text"); // order of first writing kept
}

TEST(PropertyBag, FontsAreCopiedInAndOut) {
    PropertyBag bag;
    auto ambient = std::make_shared<gdi::StdFont>("MS Sans Serif", 8.25);
    auto font = std::make_shared<gdi::StdFont>("Arial", 10.0, true);
    bag.WriteProperty("Font", com::FontVariant(font), com::FontVariant(ambient));
    ASSERT_TRUE(bag.Contains("Font"));
    font->setItalic(true); // the control changes its font after saving: the bag keeps the old one
    auto read = com::FontOf(bag.ReadProperty("Font", com::FontVariant(ambient)));
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, font);
    EXPECT_FALSE(read->Italic());
    EXPECT_TRUE(read->Bold());
    read->setSize(20); // nor does the reader's change reach the bag
    EXPECT_EQ(com::FontOf(bag.ReadProperty("Font"))->Size(), 10.0);

    // A font equal to the ambient default (names compare in any case) is not stored; the
    // default read back is a copy, not the container's own font.
    bag.WriteProperty("Font",
                      com::FontVariant(std::make_shared<gdi::StdFont>("ms sans serif", 8.25)),
                      com::FontVariant(ambient));
    EXPECT_FALSE(bag.Contains("Font"));
    auto def = com::FontOf(bag.ReadProperty("Font", com::FontVariant(ambient)));
    EXPECT_NE(def, ambient);
    EXPECT_EQ(*def, *ambient);
}

TEST(PropertyBag, PicturesEqualByContentOrAsEmpty) {
    auto empty1 = com::PictureVariant(std::make_shared<gdi::StdPicture>());
    auto empty2 = com::PictureVariant(std::make_shared<gdi::StdPicture>());
    EXPECT_TRUE(persist::SameValue(empty1, empty2));
    EXPECT_FALSE(persist::SameValue(
        empty1, Variant(automation::ObjectPtr()))); // empty picture is not Nothing
    EXPECT_TRUE(
        persist::SameValue(Variant(automation::ObjectPtr()), Variant(automation::ObjectPtr())));
}
