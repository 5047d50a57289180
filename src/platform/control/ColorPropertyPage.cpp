// The standard colour page: pick a colour property, then a swatch of the palette or a system
// colour by name; the sample and the value text show what the property will get.
#include "platform/automation/Runtime.h"
#include "platform/control/StandardPages.h"
#include "platform/gdi/SysColors.h"

#include <algorithm>
#include <cstdio>

namespace tavelo::platform::control {

namespace {

// A value with this bit set carries a system colour index in its low bits: 0x8000000F is index 15,
// "Button Face" in the list below.
constexpr std::uint32_t SystemColorBit = 0x80000000u;

} // namespace

// Pads to eight hex digits, so 0x000000FF gives "&H000000FF&". That is 11 characters and a
// terminator, which fits the 16 bytes.
std::string OleColorText(std::uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "&H%08X&", static_cast<unsigned>(c));
    return text;
}

// A name's position is its system colour index, because the page combines the list index with
// SystemColorBit. Inserting or reordering names would change the colours that get written.
const std::vector<std::string>& SystemColorNames() {
    static const std::vector<std::string> names{
        "Scroll Bars",
        "Desktop",
        "Active Title Bar",
        "Inactive Title Bar",
        "Menu Bar",
        "Window Background",
        "Window Frame",
        "Menu Text",
        "Window Text",
        "Active Title Bar Text",
        "Active Border",
        "Inactive Border",
        "Application Workspace",
        "Highlight",
        "Highlight Text",
        "Button Face",
        "Button Shadow",
        "Disabled Text",
        "Button Text",
        "Inactive Title Bar Text",
        "Button Highlight",
        "Button Dark Shadow",
        "Button Light Shadow",
        "ToolTip Text",
        "ToolTip",
        "Alternate Button Face",
        "Hot Tracking",
        "Active Title Gradient",
        "Inactive Title Gradient",
        "Menu Highlight",
        "Flat Menu Bar",
    };
    return names;
}

ColorPropertyPage::ColorPropertyPage()
    : lblProperty(
          PlaceLabel(PropertyPage.Window(), "lblProperty", "Properties:", 120, 120, 1800, 195)),
      lstProperties(
          PlaceOn<ItemList>(PropertyPage.Window(), "lstProperties", 120, 360, 1800, 1500)),
      lblPalette(PlaceLabel(PropertyPage.Window(), "lblPalette", "Palette:", 2040, 120, 2460, 195)),
      grdPalette(PlaceOn<ColorGrid>(PropertyPage.Window(), "grdPalette", 2040, 360, 2460, 1860)),
      lblSystem(
          PlaceLabel(PropertyPage.Window(), "lblSystem", "System colors:", 120, 1980, 1800, 195)),
      lstSystemColors(
          PlaceOn<ItemList>(PropertyPage.Window(), "lstSystemColors", 120, 2220, 1800, 1155)),
      picSample(PlaceOn<PaintedBox>(PropertyPage.Window(), "picSample", 2040, 2340, 600, 600)),
      lblValue(PlaceLabel(PropertyPage.Window(), "lblValue", "", 2760, 2340, 2280, 195)) {
    lstSystemColors.setItems(SystemColorNames());
    lblValue.setUseMnemonic(false); // the value text starts with "&H"

    // The colour is looked up at paint time, so ShowCurrent has only to invalidate the box. With
    // no known property, CurrentColor gives 0 and that is what gets painted.
    picSample.OnPaint = [this](gdi::HDC dc, int w, int h) {
        gdi::FillBox(dc, 0, 0, w - 1, h - 1, gdi::ResolveColor(CurrentColor()));
        gdi::DrawBox(dc, 0, 0, w - 1, h - 1, gdi::GetSysColor(gdi::COLOR_WINDOWFRAME));
    };
    // ShowCurrent moves the selection of lstSystemColors, whose OnSelect leads to Pick. Inside
    // Filling, Pick stops at its IsFilling test, so showing a colour is not taken for an edit.
    lstProperties.OnSelect = [this] { Filling([this] { ShowCurrent(); }); };
    grdPalette.OnPick = [this](std::uint32_t rgb) { Pick(rgb); };
    lstSystemColors.OnSelect = [this] {
        // An index of -1 means no selection; cast to unsigned it would turn into 0xFFFFFFFF.
        if (lstSystemColors.ListIndex() >= 0)
            Pick(SystemColorBit | static_cast<std::uint32_t>(lstSystemColors.ListIndex()));
    };
}

std::uint32_t ColorPropertyPage::CurrentColor() const {
    auto it = values_.find(lstProperties.Text());
    return it == values_.end() ? 0 : it->second;
}

void ColorPropertyPage::SelectionChanged() {
    values_.clear();
    FillProperties(com::BaseType::OleColor, lstProperties,
                   [this](const std::string& name, const Variant& value) {
                       // A system colour has the top bit set and so arrives as a negative Long:
                       // -2147483633 becomes 0x8000000F here.
                       values_[name] = static_cast<std::uint32_t>(
                           com::CoerceTo(value, com::TypeRef::OleColor()).ToLong());
                   });
    Filling([this] { ShowCurrent(); });
}

void ColorPropertyPage::ShowCurrent() {
    const std::uint32_t c = CurrentColor();
    // CurrentColor gives 0 both for black and for no entry, so presence is tested separately and
    // the text stays blank when there is nothing to show.
    const bool known = values_.count(lstProperties.Text()) != 0;
    lblValue.setCaption(known ? OleColorText(c) : "");
    // The system colour list follows the value when it names one.
    if (known && (c & SystemColorBit) && (c & ~SystemColorBit) < gdi::kSysColorCount) {
        lstSystemColors.setListIndex(static_cast<int>(c & ~SystemColorBit));
    } else {
        lstSystemColors.setListIndex(-1);
    }
    picSample.Invalidate();
}

void ColorPropertyPage::Pick(std::uint32_t oleColor) {
    const std::string property = lstProperties.Text();
    // The empty test comes first because operator[] would otherwise add an entry under the empty
    // name. Picking the colour already held is no edit and leaves the page unchanged.
    if (property.empty() || IsFilling() || values_[property] == oleColor) return;
    values_[property] = oleColor;
    NoteEdited(property);
    Filling([this] { ShowCurrent(); });
    MarkChanged();
}

void ColorPropertyPage::ApplyChanges() {
    ApplyEdited([this](const std::string& property) {
        // The reverse of the cast in SelectionChanged: the bits stay the same, and 0x8000000F is
        // written as -2147483633.
        WriteToSelection(property, Variant(static_cast<std::int32_t>(values_[property])));
    });
}

} // namespace tavelo::platform::control
