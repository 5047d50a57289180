/*
 * Checks that a form record survives being written as JSON text and read back, that faulty text is
 * refused with its position, and that saving to disk is all or nothing. SampleForm supplies a
 * record with many kinds of property value, which the round-trip and file tests share. The file
 * tests work in a directory from TempDir, which they remove at the end. The last test covers the
 * Base64 helpers on their own.
 */
#include "platform/persist/FormFile.h"

#include "platform/com/StdObjects.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

using namespace tavelo::platform;
using automation::Date;
using automation::Variant;
using persist::FormFileError;
using persist::FormRecord;
namespace fs = std::filesystem;

namespace {

// Comparing bits is stricter than ==, which treats -0.0 and 0.0 as equal.
std::uint64_t Bits(double d) {
    return std::bit_cast<std::uint64_t>(d);
}

std::shared_ptr<gdi::StdPicture> SmallBitmap() {
    gdi::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    gdi::HBITMAP bmp = gdi::CreateDIBSection(gdi::HDC{}, &info, 0, &bits, nullptr, 0);
    auto* p = static_cast<std::uint8_t*>(bits);
    // A row has 3 * 3 = 9 pixel bytes but is padded to a multiple of four, so the second row
    // starts at byte 12. The largest value is 100 + 8 * 13 = 204, which fits a byte.
    for (int row = 0; row < 2; ++row) // pixel bytes only: the scan line's padding is not content
        for (int i = 0; i < 9; ++i)
            p[row * 12 + i] = static_cast<std::uint8_t>(row * 100 + i * 13);
    return gdi::StdPicture::FromBitmap(bmp);
}

// Builds one control with values chosen to be hard to keep in text, and a second with an array
// index and no properties.
FormRecord SampleForm() {
    FormRecord form;
    form.name = "frmTest";
    form.caption = "Prova è";
    persist::ControlRecord c;
    c.progId = "Tavelo.DateBox";
    c.name = "DateBox1";
    c.extender = {120, 240, 1800, 315, true, 3, false};
    auto& bag = c.properties;
    bag.Put("Appearance", Variant(std::int16_t{0}));
    bag.Put("BackColor", Variant(std::int32_t(0x80000005u)));
    bag.Put("Enabled", Variant(false));
    bag.Put("Value", Variant(Date(38051.123456789012)));
    // The sum is not the double nearest to 0.3, so writing too few digits would change it.
    bag.Put("Ratio", Variant(0.1 + 0.2));
    bag.Put("Single", Variant(1.1f));
    bag.Put("Tiny", Variant(std::numeric_limits<double>::denorm_min()));
    bag.Put("NegZero", Variant(-0.0));
    bag.Put("NaN", Variant(std::numeric_limits<double>::quiet_NaN()));
    bag.Put("Inf", Variant(-std::numeric_limits<double>::infinity()));
    // The quotes and the line break have to be escaped in JSON.
    bag.Put("DateFormat", Variant("dd \"quoted\" / mm\n"));
    // This value, Null, the error value and the null object below are four different things and
    // must not merge into one when read back.
    bag.Put("Tag", Variant());
    bag.Put("DataField", Variant::Null());
    bag.Put("LastError", Variant(automation::ErrorValue{380}));
    bag.Put("Icon", Variant(automation::ObjectPtr()));
    auto font = std::make_shared<gdi::StdFont>("Arial", 9.75, true, true);
    font->setUnderline(true);
    // Heavier than ordinary bold, 700, so a file that kept only the bold flag would lose it.
    font->setWeight(800);
    font->setCharset(238);
    bag.Put("Font", com::FontVariant(font));
    bag.Put("Picture", com::PictureVariant(SmallBitmap()));
    // A picture object without an image, as distinct from the null object under "Icon".
    bag.Put("NoPicture", com::PictureVariant(std::make_shared<gdi::StdPicture>()));
    form.controls.push_back(c);
    // push_back stored a copy, so changing the same record does not touch the first control. The
    // program id and extender carry over.
    c.name = "DateBox2";
    c.index = 1;
    c.properties.Clear();
    form.controls.push_back(c);
    return form;
}

// The process id and test name keep parallel runs apart. Anything left in the directory by an
// earlier run is deleted first; removing it afterwards is up to the caller.
fs::path TempDir() {
    fs::path d = fs::temp_directory_path() /
                 ("tavelo-form-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

} // namespace

TEST(FormFile, EveryValueTypeRoundTripsExactly) {
    FormRecord form = SampleForm();
    FormRecord back = persist::ParseForm(persist::SerializeForm(form));
    // The sample contains a NaN, so this holds only if the comparison counts a NaN read back as
    // equal to the one written.
    EXPECT_EQ(back, form); // names, order, types, extender, fonts, pictures
    const auto& bag = back.controls[0].properties;
    EXPECT_EQ(Bits(bag.ReadProperty("Value").Get<Date>()->value()), Bits(38051.123456789012));
    EXPECT_EQ(Bits(*bag.ReadProperty("Ratio").Get<double>()), Bits(0.1 + 0.2));
    EXPECT_EQ(*bag.ReadProperty("Single").Get<float>(), 1.1f);
    EXPECT_EQ(Bits(*bag.ReadProperty("Tiny").Get<double>()),
              Bits(std::numeric_limits<double>::denorm_min()));
    EXPECT_EQ(Bits(*bag.ReadProperty("NegZero").Get<double>()), Bits(-0.0));
    // Only being a NaN is required here; its exact bits are not compared.
    EXPECT_TRUE(std::isnan(*bag.ReadProperty("NaN").Get<double>()));
    EXPECT_EQ(bag.ReadProperty("DateFormat"), Variant("dd \"quoted\" / mm\n"));
    auto font = com::FontOf(bag.ReadProperty("Font"));
    EXPECT_EQ(font->Weight(), 800);
    EXPECT_EQ(font->Charset(), 238);
    EXPECT_TRUE(font->Underline());
    EXPECT_EQ(back.controls[1].index, 1);

    // Random doubles, bit for bit.
    std::mt19937_64 rng(7);
    // The generator has a fixed seed, so each run tests the same numbers.
    FormRecord many;
    persist::ControlRecord c{"X.Y", "C", {}, {}, {}};
    for (int i = 0; i < 500; ++i) {
        // Random bits rather than random values, which spreads the numbers over the whole range of
        // exponents.
        double d = std::bit_cast<double>(rng());
        if (std::isnan(d)) continue;
        c.properties.Put("P" + std::to_string(i), Variant(d));
    }
    many.controls.push_back(c);
    FormRecord manyBack = persist::ParseForm(persist::SerializeForm(many));
    const auto& a = many.controls[0].properties.Entries();
    const auto& b = manyBack.controls[0].properties.Entries();
    // Must stop the test on a mismatch, because the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(Bits(*a[i].value.Get<double>()), Bits(*b[i].value.Get<double>())) << a[i].name;
}

TEST(FormFile, BadFilesGiveTheLineAndColumnOfTheFault) {
    const std::string head = "{\"format\": \"tavelo-form\", \"version\": 1,\n \"controls\": [\n";
    struct Case {
        std::string text;
        // Both count from 1. In the second case the added line has 31 characters, so the input
        // ends at column 32. For the run of brackets, column 33 is the first one beyond 32 levels.
        std::size_t line, column;
        // Only a part of the message, found by searching the full reason.
        const char* reason;
    } cases[] = {
        {"", 1, 1, "unexpected end of input"},
        {head + "  {\"progId\": \"A.B\", \"name\": \"X\"", 3, 32, "unexpected end of input"},
        {head + "  {\"progId\": \"A.B\", \"name\": \"X\",, }]}", 3, 33, "syntax error"},
        {head + "  {\"progId\": \"A.B\", \"name\": 5}]}", 3, 29, "the control name must be text"},
        {head + "  {\"progId\": \"A.B\", \"name\": \"X\", \"colour\": 1}]}", 3, 34,
         "unknown member \"colour\""},
        {head + "  {\"progId\": \"A.B\", \"name\": \"X\", \"properties\": [\n"
                "    {\"name\": \"Count\", \"type\": \"Integer\", \"value\": 40000}]}]}",
         4, 51, "an Integer is out of range"},
        {head + "  {\"progId\": \"A.B\", \"name\": \"X\", \"properties\": [\n"
                "    {\"name\": \"Count\", \"type\": \"Long\", \"value\": \"12\"}]}]}",
         4, 48, "a Long must be a whole number"},
        {head + "  {\"progId\": \"A.B\", \"name\": \"X\", \"properties\": [\n"
                "    {\"name\": \"P\", \"type\": \"Picture\", \"value\": {\"format\": \"bmp\", "
                "\"data\": \"Qk0=\"}}]}]}",
         4, 73, "invalid picture"},
        {head + "  {\"progId\": \"A.B\", \"name\": \"X\", \"properties\": [\n"
                "    {\"name\": \"F\", \"type\": \"Font\", \"value\": {\"name\": \"\", \"size\": "
                "8}}]}]}",
         4, 53, "invalid font name"},
        {head +
             "  {\"progId\": \"A.B\", \"name\": \"X\"}, {\"progId\": \"A.B\", \"name\": \"x\"}]}",
         3, 35, "a second control named"},
        {head + "  {\"progId\": \"A.B\", \"name\": \"X\", \"index\": 1},\n"
                "  {\"progId\": \"A.B\", \"name\": \"x\", \"index\": 1}]}",
         4, 3, "a second control named"},
        {head + "  {\"progId\": \"A.B\", \"name\": \"X\", \"index\": 1},\n"
                "  {\"progId\": \"A.B\", \"name\": \"x\"}]}",
         4, 3, "names a control and a control array"},
        {"{\"format\": \"tavelo-form\", \"version\": 2}", 1, 38, "unsupported form file version 2"},
        {"{\"format\": \"other\", \"version\": 1}", 1, 12, "not a form file"},
        {std::string(100, '[') + std::string(100, ']'), 1, 33, "nesting deeper"},
    };
    for (const auto& c : cases) {
        try {
            persist::ParseForm(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const FormFileError& e) {
            EXPECT_EQ(e.Line(), c.line) << c.text << "\n" << e.what();
            EXPECT_EQ(e.Column(), c.column) << c.text << "\n" << e.what();
            EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(FormFile, SavingReplacesAtomicallyAndABadFileChangesNothing) {
    fs::path dir = TempDir();
    fs::path file = dir / "form.json";
    FormRecord form = SampleForm();
    persist::WriteFormFile(file, form);
    EXPECT_EQ(persist::ReadFormFile(file), form);
    // One control fewer, so the count read back shows that the second save took effect.
    form.controls.pop_back();
    persist::WriteFormFile(file, form); // replaces the old file
    EXPECT_EQ(persist::ReadFormFile(file).controls.size(), 1u);
    // The saved form must be the only entry in the directory.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path(), file); // no temporary left

    // A form that cannot be written leaves the old file as it was.
    std::stringstream before;
    before << std::ifstream(file).rdbuf();
    FormRecord bad = form;
    // A plain object is neither a font nor a picture and has no form in the file, so saving must
    // throw.
    bad.controls[0].properties.Put(
        "Odd", Variant(automation::ObjectPtr(std::make_shared<automation::Object>())));
    EXPECT_THROW(persist::WriteFormFile(file, bad), FormFileError);
    std::stringstream after;
    after << std::ifstream(file).rdbuf();
    EXPECT_EQ(before.str(), after.str());
    // A missing parent directory is an error; it is not created.
    EXPECT_THROW(persist::WriteFormFile(dir / "missing" / "f.json", form), FormFileError);
    EXPECT_THROW(persist::ReadFormFile(dir / "missing.json"), FormFileError);
    fs::remove_all(dir);
}

// A save keeps the file's permissions and, saved through a link, replaces the link's target.
TEST(FormFile, SavingKeepsTheModeAndWritesThroughALink) {
    fs::path dir = TempDir();
    fs::path file = dir / "form.json";
    FormRecord form = SampleForm();
    persist::WriteFormFile(file, form);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // A relative target is resolved from the link's own directory, so this points to the file
    // beside it.
    fs::create_symlink("form.json", dir / "link.json");
    form.controls.pop_back();
    persist::WriteFormFile(dir / "link.json", form);
    // symlink_status looks at the link itself. Renaming a new file over the link would have turned
    // it into a regular file.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link.json")));
    EXPECT_EQ(persist::ReadFormFile(file), form);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(dir);
}

TEST(FormFile, Base64RoundTripsAndRefusesMalformedText) {
    // Lengths 0 to 7 cover empty input and each remainder of a division by three, hence each
    // amount of padding.
    for (std::size_t n = 0; n < 8; ++n) {
        std::vector<std::uint8_t> bytes(n);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<std::uint8_t>(250 - 37 * i);
        EXPECT_EQ(persist::Base64Decode(persist::Base64Encode(bytes)), bytes);
    }
    EXPECT_EQ(persist::Base64Encode({'M', 'a', 'n'}), "TWFu");
    // In order: a length that is not a multiple of four, data after padding, too much padding, a
    // character outside the alphabet, and more text after a padded group.
    for (const char* bad : {"TWF", "TW=u", "T===", "TW!u", "TQ==TQ=="})
        EXPECT_FALSE(persist::Base64Decode(bad)) << bad;
}
