// The standard colour, font and picture pages and the property dialog that holds them, on
// stand-in controls of a small library of their own: each page lists the selection's
// properties of its kind, writes one by name into every selected control, and the dialog
// applies, keeps an error visible and enables Apply by the current page's flag.
#include "../automation/ErrorOf.h"
#include "support/StandInControl.h"
#include "support/UiHarness.h"

#include "platform/automation/RuntimeError.h"
#include "platform/com/StdObjects.h"
#include "platform/control/PropertyDialog.h"
#include "platform/control/StandardPages.h"
#include "platform/gdi/CodePage.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace tavelo::platform;
using automation::Variant;
using control::ColorPropertyPage;
using control::FontPropertyPage;
using control::PicturePropertyPage;
using tavelo::testsupport::StandInControl;
using tavelo::testsupport::UiHarness;

// Swatch has two colours, a font and a picture, one kind for each standard page. Caption and hWnd
// fit none of them and must not turn up in a page's list. The static library lives until the
// program ends, so the class descriptions taken from it stay valid in every test.
const com::TypeLibrary& Library() {
    using namespace com;
    static const TypeLibrary lib = [] {
        TypeLibrary l("SwatchLib", Guid::FromString("{7D0C5E21-4B8A-4F3E-9A61-2C5D8E0B7A10}"), 1, 0,
                      0x409, LibFlags::Control);
        auto& i =
            l.AddInterface("_Swatch", Guid::FromString("{7D0C5E21-4B8A-4F3E-9A61-2C5D8E0B7A11}"),
                           InterfaceKind::Dual, TypeFlags::Dual)
                .Property("BackColor", 1, TypeRef::OleColor(), Access::GetLet)
                .Property("ForeColor", 2, TypeRef::OleColor(), Access::GetLet)
                .Property("Font", DISPID_FONT, TypeRef::Font(), Access::GetSet)
                .Property("Picture", 3, TypeRef::Picture(), Access::GetSet)
                .Property("Caption", 4, TypeRef::String(), Access::GetLet)
                .Property("hWnd", 5, TypeRef::Long(), Access::Get);
        l.AddCoClass("Swatch", Guid::FromString("{7D0C5E21-4B8A-4F3E-9A61-2C5D8E0B7A12}"),
                     TypeFlags::CanCreate | TypeFlags::Control)
            .Implements(i);
        l.AddInterface("_Plain", Guid::FromString("{7D0C5E21-4B8A-4F3E-9A61-2C5D8E0B7A13}"),
                       InterfaceKind::Dual, TypeFlags::Dual)
            .Property("Caption", 1, TypeRef::String(), Access::GetLet);
        l.AddCoClass("Plain", Guid::FromString("{7D0C5E21-4B8A-4F3E-9A61-2C5D8E0B7A14}"),
                     TypeFlags::CanCreate)
            .Implements(l.Interface("_Plain"));
        return l;
    }();
    return lib;
}

// The page names decide which tabs the dialog gets and in what order. An explicit empty list
// replaces the default and makes a control without pages.
std::shared_ptr<StandInControl> Swatch(std::vector<std::string> pages = {
                                           "StandardColor", "StandardFont", "StandardPicture"}) {
    return StandInControl::Make(Library().CoClass("Swatch"), std::move(pages));
}

using automation::test_support::ErrorOf;

// A standard page on the harness form, told a selection.
template <class Page> class OnForm {
  public:
    // The window joins the form and gets its size before the selection arrives, so the page is
    // filled and painted in its final place. Pump then handles what is pending before the test
    // looks at pixels or clicks.
    explicit OnForm(UiHarness& h, std::vector<com::DispatchPtr> selection) : h_(&h) {
        h.form().AdoptChild(page.PropertyPage.WindowPtr());
        page.PropertyPage.Window().Move(0, 0, Page::Width / 15.0, Page::Height / 15.0);
        page.PropertyPage.SetSelectedControls(std::move(selection));
        page.PropertyPage.PaintPage();
        h.Pump();
    }
    // Closes the page while its window is still a child of the form, and only then detaches it.
    ~OnForm() {
        page.PropertyPage.Close();
        h_->form().RemoveChild(page.PropertyPage.Window());
    }
    Page page;

  private:
    // Not owned. The harness must be declared before the OnForm, so that it is destroyed after it;
    // the destructor still uses the form.
    UiHarness* h_;
};

TEST(StandardPages, ColorPageWritesThePickedColourIntoEverySelectedControl) {
    UiHarness h;
    auto a = Swatch(), b = Swatch();
    // Only a is given values, and it stands first in the selection; the page is expected to show
    // them. In an OLE colour the high byte 0x80 marks a system colour and the low byte its index,
    // here 15, the button face.
    a->Set("BackColor", Variant(static_cast<std::int32_t>(0x8000000Fu)));
    a->Set("ForeColor", Variant(0x00FF00));
    OnForm<ColorPropertyPage> p(h, {a, b});
    auto& page = p.page;
    EXPECT_EQ(page.lstProperties.Items(), (std::vector<std::string>{"BackColor", "ForeColor"}));
    EXPECT_EQ(page.lstSystemColors.Text(), "Button Face"); // BackColor names a system colour
    EXPECT_EQ(page.lblValue.Caption(), "&H8000000F&");
    EXPECT_FALSE(page.PropertyPage.Changed()); // filling is no edit

    // ForeColor from a palette swatch, clicked.
    h.ClickOn(page.lstProperties, 5, 1 + page.lstProperties.LineHeight() * 3 / 2); // row 2
    // The click went one and a half line heights down, the middle of the second row: with lines of
    // 16 pixels that is 1 + 24 = 25, inside 17 to 32. The steps below edit ForeColor, so the test
    // stops here if another row is selected.
    ASSERT_EQ(page.lstProperties.Text(), "ForeColor");
    EXPECT_EQ(page.CurrentColor(), 0x00FF00u);
    // Swatches count from 0, eight to a row, so index 13 is the sixth of the second row. The same
    // index into Palette() gives the expected colour, which ties the drawn grid to its table.
    const gdi::RECT swatch = page.grdPalette.SwatchRect(8 + 5); // second row, blue column
    h.ClickOn(page.grdPalette, swatch.left + 2, swatch.top + 2);
    const std::uint32_t picked = control::ColorGrid::Palette()[8 + 5];
    EXPECT_EQ(page.CurrentColor(), picked);
    EXPECT_TRUE(page.PropertyPage.Changed());
    // The sample shows it.
    h.Pump();
    EXPECT_EQ(static_cast<std::uint32_t>(h.WindowPixel(page.picSample, 10, 10)), picked);
    page.PropertyPage.Apply();
    for (const auto& c : {a, b}) {
        // Only the edited property is written; BackColor was shown but not touched. The Set calls
        // at the top of the test do not count as writes.
        EXPECT_EQ(c->writes, (std::vector<std::string>{"ForeColor"}));
        EXPECT_EQ(static_cast<std::uint32_t>(c->Get("ForeColor").ToLong()), picked);
    }
    EXPECT_EQ(static_cast<std::uint32_t>(a->Get("BackColor").ToLong()), 0x8000000Fu);

    // A system colour by name.
    page.lstProperties.setListIndex(0);
    ASSERT_TRUE(page.lstSystemColors.Select("Window Text"));
    page.PropertyPage.Apply();
    // Read from b, the second control, to see that the named colour reached the whole selection.
    // Window Text is system colour 8.
    EXPECT_EQ(static_cast<std::uint32_t>(b->Get("BackColor").ToLong()), 0x80000008u);
}

TEST(StandardPages, FontPageWritesTheFontItDescribesWithTheRealSample) {
    UiHarness h;
    auto a = Swatch();
    // The test needs this family installed, since the face list is expected to find and select it.
    a->Set("Font", com::FontVariant(std::make_shared<gdi::StdFont>("DejaVu Sans", 8)));
    OnForm<FontPropertyPage> p(h, {a});
    auto& page = p.page;
    EXPECT_EQ(page.lstProperties.Items(), (std::vector<std::string>{"Font"}));
    EXPECT_EQ(page.lstFaces.Text(), "DejaVu Sans"); // the installed families are listed
    EXPECT_EQ(page.txtSize.Text(), "8");
    EXPECT_FALSE(page.PropertyPage.Changed());

    // The sample is drawn in the font: a bigger size inks more pixels.
    auto inked = [&] {
        // Pending painting has to be done before pixels are read. The pixel at (3, 3) is taken as
        // the background, so the sample text must not reach it; the loops leave out a margin of
        // two pixels where a border would count as ink.
        h.Pump();
        const std::int32_t back = h.WindowPixel(page.picSample, 3, 3);
        int n = 0;
        for (int y = 2; y < page.picSample.PixelHeight() - 2; ++y)
            for (int x = 2; x < page.picSample.PixelWidth() - 2; ++x)
                n += h.WindowPixel(page.picSample, x, y) != back;
        return n;
    };
    const int small = inked();
    page.txtSize.SetFocus();
    // Selects the single character "8", so that the typed text replaces it. Without the selection
    // the box would end up with 820 or 208 instead of 20.
    page.txtSize.setSelStart(0);
    page.txtSize.setSelLength(1);
    h.Type("20");
    h.ClickOn(page.chkBold, 3, 3);
    h.ClickOn(page.chkUnderline, 3, 3);
    // From 8 to 20 points the glyphs grow 2.5 times each way, roughly six times the area, and bold
    // adds more. Twice the ink is a loose bound that leaves room for clipping and smoothing.
    EXPECT_GT(inked(), 2 * small);
    EXPECT_TRUE(page.PropertyPage.Changed());
    page.PropertyPage.Apply();
    // The font is read back from the control, not from the page, so this checks what Apply wrote.
    // FontOf can give null, hence the ASSERT before it is used.
    auto font = com::FontOf(a->Get("Font"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Name(), "DejaVu Sans");
    EXPECT_EQ(font->Size(), 20);
    EXPECT_TRUE(font->Bold());
    EXPECT_TRUE(font->Underline());
    EXPECT_FALSE(font->Italic());
}

// A black 24-bit bitmap file of that size, its folder made where missing.
void SaveBitmap(const std::filesystem::path& file, int width, int height) {
    std::filesystem::create_directories(file.parent_path());
    // The zeroed header stands for uncompressed RGB, as BI_RGB is 0. No pointer to the bits is
    // asked for because nothing is drawn into the bitmap.
    gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = 24;
    const gdi::HBITMAP bitmap =
        gdi::CreateDIBSection(gdi::HDC{}, &info, gdi::DIB_RGB_COLORS, nullptr, nullptr, 0);
    gdi::StdPicture::FromBitmap(bitmap)->SaveToFile(file);
}

TEST(StandardPages, PicturePageLoadsAFileClearsAndRefusesBadFiles) {
    UiHarness h;
    const auto dir = std::filesystem::temp_directory_path() / "tavelo-picture-page";
    // Width and height differ, so the checks for 6 and 4 below would catch the two being swapped.
    SaveBitmap(dir / "six.bmp", 6, 4);

    auto a = Swatch(), b = Swatch();
    OnForm<PicturePropertyPage> p(h, {a, b});
    auto& page = p.page;
    EXPECT_EQ(page.lstProperties.Items(), (std::vector<std::string>{"Picture"}));
    page.txtFile.setText((dir / "missing.bmp").string());
    h.ClickOn(page.cmdLoad, 5, 5);
    EXPECT_NE(page.lblError.Caption().find("not found"), std::string::npos)
        << page.lblError.Caption();
    // A refused file is no edit, so Apply would have nothing to write.
    EXPECT_FALSE(page.PropertyPage.Changed());

    page.txtFile.setText((dir / "six.bmp").string());
    h.ClickOn(page.cmdLoad, 5, 5);
    // A load that succeeds also clears the message left by the failed one before it.
    EXPECT_EQ(page.lblError.Caption(), "");
    ASSERT_NE(page.picPreview.Picture(), nullptr);
    EXPECT_EQ(page.picPreview.Picture()->PixelWidth(), 6);
    page.PropertyPage.Apply();
    for (const auto& c : {a, b}) {
        auto picture = com::PictureOf(c->Get("Picture"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->PixelHeight(), 4);
    }
    h.ClickOn(page.cmdClear, 5, 5);
    page.PropertyPage.Apply();
    // Clearing writes a picture object of type none, not a null reference, and like a load it
    // reaches the control only through Apply.
    EXPECT_EQ(com::PictureOf(a->Get("Picture"))->Type(), gdi::PICTYPE_NONE);
    // A failed ASSERT returns before this line and leaves the folder behind; SaveBitmap accepts a
    // folder that already exists.
    std::filesystem::remove_all(dir);
}

// The file box holds the system code page, file names are UTF-8: a picture in a folder with
// an accented name loads, and a refusal names the file as typed.
TEST(StandardPages, PicturePageFindsAFileWhoseNameHasAccents) {
    UiHarness h;
    const auto dir = std::filesystem::temp_directory_path() / "tavelo-immagini-perché";
    SaveBitmap(dir / "è.bmp", 3, 2);

    auto a = Swatch();
    OnForm<PicturePropertyPage> p(h, {a});
    auto& page = p.page;
    // The path is typed, not set, so it passes through the conversion from UTF-8 to the box's code
    // page. The box is emptied first, or the second path would be added to the first.
    const auto typeFile = [&](const std::string& utf8) {
        page.txtFile.setText("");
        page.txtFile.SetFocus();
        h.TypeFromDesktop(utf8);
        h.ClickOn(page.cmdLoad, 5, 5);
    };
    typeFile((dir / "è.bmp").string());
    EXPECT_EQ(page.lblError.Caption(), "");
    ASSERT_NE(page.picPreview.Picture(), nullptr);
    EXPECT_EQ(page.picPreview.Picture()->PixelWidth(), 3);

    typeFile((dir / "ò.bmp").string());
    const std::string shown = page.lblError.Caption();
    // The message is compared in the system code page, the form the box holds. In code page 1252,
    // for example, "ò" is one byte where UTF-8 has two, so a search for the UTF-8 path would miss
    // it.
    EXPECT_NE(shown.find(gdi::Utf8ToSystemCodePage((dir / "ò.bmp").string())), std::string::npos)
        << shown;
    std::filesystem::remove_all(dir);
}

TEST(StandardPages, AreMadeByTheirNames) {
    EXPECT_EQ(control::MakeStandardPage("StandardColor")->Caption(), "Color");
    EXPECT_EQ(control::MakeStandardPage("StandardFont")->Caption(), "Font");
    EXPECT_EQ(control::MakeStandardPage("StandardPicture")->Caption(), "Picture");
    // An unknown name gives null and raises nothing here; the dialog is what turns it into an
    // error.
    EXPECT_EQ(control::MakeStandardPage("General"), nullptr);
    EXPECT_EQ(control::SystemColorNames().size(), static_cast<std::size_t>(gdi::kSysColorCount));
}

TEST(PropertyDialog, RefusesAnEmptySelectionAControlWithoutPagesAndAnUnknownPage) {
    UiHarness h;
    // Error 5 is an invalid procedure call or argument, for a selection the dialog cannot work
    // with. Error 429 means an object could not be created, for a page name that leads to no page.
    EXPECT_EQ(ErrorOf([] { control::PropertyDialog({}); }), 5);
    auto bare = Swatch({});
    EXPECT_EQ(ErrorOf([&] { control::PropertyDialog({bare}); }), 5);
    auto unknown = Swatch({"NoSuchPage"});
    EXPECT_EQ(ErrorOf([&] { control::PropertyDialog({unknown}); }), 429);
    // A page creator that returns null counts as not knowing the page, so the error is the same as
    // without one.
    EXPECT_EQ(ErrorOf([&] {
                  control::PropertyDialog({unknown}, [](std::string_view, com::Dispatchable&) {
                      return com::DispatchPtr();
                  });
              }),
              429);
}

// Queues a left click at client pixel (x, y) of a window.
void QueueClickOn(UiHarness& h, const ui::Window& w, int x = 5, int y = 5) {
    // The screen point is worked out now but the click is handled later, so the window must
    // already be where it will be when the click arrives.
    const ui::POINT p = h.ScreenPointOf(w, x, y);
    h.QueueClick(1, p.x, p.y);
}

TEST(PropertyDialog, TabsFollowThePageListAndApplyFollowsTheCurrentPage) {
    UiHarness h;
    auto a = Swatch();
    control::PropertyDialog dialog({a});
    ASSERT_EQ(dialog.PageCount(), 3);
    EXPECT_EQ(dialog.tabPages.Captions(), (std::vector<std::string>{"Color", "Font", "Picture"}));
    auto* color = dynamic_cast<ColorPropertyPage*>(dialog.StandardPageAt(0));
    ASSERT_NE(color, nullptr);
    bool ran = false;
    // Show does not return until the dialog closes, so the steps are registered beforehand and run
    // inside its loop. Each one checks the result of the input queued by the step before it, then
    // queues the next input.
    h.WhenIdle([&] {
        EXPECT_TRUE(dialog.Form().Visible());
        EXPECT_EQ(dialog.CurrentPage(), 0);
        EXPECT_FALSE(dialog.cmdApply.Enabled());
        const gdi::RECT swatch = color->grdPalette.SwatchRect(3);
        QueueClickOn(h, color->grdPalette, swatch.left + 1, swatch.top + 1);
    });
    h.WhenIdle([&] {
        EXPECT_TRUE(dialog.Page(0).Changed());
        EXPECT_TRUE(dialog.cmdApply.Enabled());
        const gdi::RECT tab = dialog.tabPages.TabRect(1);
        QueueClickOn(h, dialog.tabPages, tab.left + 4, tab.top + 4);
    });
    h.WhenIdle([&] {
        EXPECT_EQ(dialog.CurrentPage(), 1);
        EXPECT_TRUE(dialog.Page(1).Window().Visible());
        EXPECT_FALSE(dialog.Page(0).Window().Visible());
        EXPECT_FALSE(dialog.cmdApply.Enabled()); // the font page has no edit
        h.QueueKey(ui::VK_TAB, 2 | 1);           // Ctrl+Shift+Tab: back to the colours
    });
    h.WhenIdle([&] {
        EXPECT_EQ(dialog.CurrentPage(), 0);
        // The changed flag belongs to each page: the colour edit survived the visit to the font
        // page, and Apply is enabled again on return.
        EXPECT_TRUE(dialog.cmdApply.Enabled());
        QueueClickOn(h, dialog.cmdApply);
    });
    h.WhenIdle([&] {
        // BackColor is the first property in the list and was current when the swatch was clicked,
        // so it alone is written.
        EXPECT_EQ(a->writes, (std::vector<std::string>{"BackColor"}));
        EXPECT_FALSE(dialog.cmdApply.Enabled());
        ran = true;
        QueueClickOn(h, dialog.cmdCancel);
    });
    dialog.Show();
    // Checks inside the steps count only if the steps run. This one fails if the dialog closed
    // before the last step was reached.
    EXPECT_TRUE(ran);
    EXPECT_FALSE(dialog.Form().IsLoaded());
}

TEST(PropertyDialog, AnApplyErrorIsShownAndTheDialogStaysOpen) {
    UiHarness h;
    auto a = Swatch();
    a->failOn = "ForeColor";
    control::PropertyDialog dialog({a});
    auto* color = dynamic_cast<ColorPropertyPage*>(dialog.StandardPageAt(0));
    // Both edits are made on the same page before the dialog is shown. Moving to another property
    // keeps the first edit pending, so OK has two writes to do, in list order.
    color->lstProperties.setListIndex(0);
    color->lstSystemColors.Select("Desktop"); // BackColor: written first
    color->lstProperties.setListIndex(1);
    color->lstSystemColors.Select("Menu Text"); // ForeColor: fails
    bool shown = false;
    h.WhenIdle([&] { QueueClickOn(h, dialog.cmdOK); });
    h.WhenIdle([&] {
        // The message's own modal loop runs now.
        shown = true;
        EXPECT_EQ(dialog.LastMessage(), "Run-time error '380':\n\nInvalid property value");
        // The write before the failing one has gone through and is not rolled back; the refused
        // one is not recorded.
        EXPECT_EQ(a->writes, (std::vector<std::string>{"BackColor"}));
        // Return closes the message, which lets the OK click finish; only then does the next step
        // see the dialog again.
        h.QueueKey(ui::VK_RETURN);
    });
    h.WhenIdle([&] {
        EXPECT_TRUE(dialog.Form().IsLoaded());
        EXPECT_TRUE(dialog.cmdApply.Enabled()); // still changed
        h.QueueKey(ui::VK_ESCAPE);
    });
    dialog.Show();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dialog.Form().IsLoaded());
    // Escape closes the dialog but does not undo what was already written. Desktop is system
    // colour 1.
    EXPECT_EQ(static_cast<std::uint32_t>(a->Get("BackColor").ToLong()), 0x80000001u);
}

} // namespace
