// The standard font page: a font property, then the face (from the installed families), the
// size in points and the styles; the sample is drawn with the real font.
#include "platform/automation/Runtime.h"
#include "platform/automation/RuntimeError.h"
#include "platform/com/StdObjects.h"
#include "platform/control/StandardPages.h"
#include "platform/gdi/CodePage.h"
#include "platform/gdi/SysColors.h"

#include <algorithm>

namespace tavelo::platform::control {

namespace {
// Edits the font properties of the selected controls through a working copy of each font, kept in
// fonts_ under the property's name. Choosing a property loads its copy into the fields. A change
// in a field rebuilds the copy from the fields and notes the property as edited, and applying
// writes the edited copies back to the controls. The sample is painted from the fields themselves,
// so it needs no stored copy.
constexpr const char* SampleText = "AaBbYyZz 123";
}

FontPropertyPage::FontPropertyPage()
    : lblProperty(
          PlaceLabel(PropertyPage.Window(), "lblProperty", "Properties:", 120, 120, 1500, 195)),
      lstProperties(PlaceOn<ItemList>(PropertyPage.Window(), "lstProperties", 120, 360, 1500, 900)),
      lblFace(PlaceLabel(PropertyPage.Window(), "lblFace", "Font:", 1740, 120, 1680, 195)),
      lstFaces(PlaceOn<ItemList>(PropertyPage.Window(), "lstFaces", 1740, 360, 1680, 1800)),
      lblSize(PlaceLabel(PropertyPage.Window(), "lblSize", "Size:", 3540, 120, 1500, 195)),
      txtSize(PlaceOn<ui::TextBox>(PropertyPage.Window(), "txtSize", 3540, 360, 1200, 300)),
      chkBold(PlaceOn<ui::CheckBox>(PropertyPage.Window(), "chkBold", 3540, 780, 1500, 285)),
      chkItalic(PlaceOn<ui::CheckBox>(PropertyPage.Window(), "chkItalic", 3540, 1080, 1500, 285)),
      chkUnderline(
          PlaceOn<ui::CheckBox>(PropertyPage.Window(), "chkUnderline", 3540, 1380, 1500, 285)),
      chkStrikethrough(
          PlaceOn<ui::CheckBox>(PropertyPage.Window(), "chkStrikethrough", 3540, 1680, 1500, 285)),
      picSample(PlaceOn<PaintedBox>(PropertyPage.Window(), "picSample", 120, 2280, 4920, 1080)) {
    chkBold.setCaption("Bold");
    chkItalic.setCaption("Italic");
    chkUnderline.setCaption("Underline");
    chkStrikethrough.setCaption("Strikethrough");
    // The list draws text of the system code page; the faces keep their own (UTF-8) names,
    // which is what a font is given, even for a name the code page cannot show.
    faces_ = gdi::FontFamilies();
    // Entry i of the shown list must stand for faces_[i], because CurrentFont turns the list index
    // back into a name through faces_.
    std::vector<std::string> shown;
    for (const std::string& face : faces_)
        shown.push_back(gdi::Utf8ToSystemCodePage(face));
    lstFaces.setItems(std::move(shown));
    // The high bit marks the value as a system colour index rather than an RGB value.
    picSample.setBackColor(0x80000000u | gdi::COLOR_WINDOW);
    picSample.OnPaint = [this](gdi::HDC dc, int w, int h) {
        gdi::StdFont font = CurrentFont();
        const gdi::HGDIOBJ old = gdi::SelectObject(dc, font.Handle());
        gdi::SetBkMode(dc, gdi::TRANSPARENT);
        gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_WINDOWTEXT));
        gdi::RECT r{0, 0, w, h};
        // DT_VCENTER takes effect only together with DT_SINGLELINE; the length -1 means the text
        // ends at its null.
        gdi::DrawTextExA(dc, SampleText, -1, &r,
                         gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX,
                         nullptr);
        // The previous font goes back into the DC while the local font still exists, so the DC is
        // not left holding the handle of a destroyed object.
        if (old) gdi::SelectObject(dc, old);
        gdi::DrawBox(dc, 0, 0, w - 1, h - 1, gdi::GetSysColor(gdi::COLOR_BTNSHADOW));
    };
    lstProperties.OnSelect = [this] {
        auto it = fonts_.find(lstProperties.Text());
        // The font is captured by value, so ShowFont works on its own copy whatever happens to the
        // map entry. Running it inside Filling lets FieldsChanged tell these field updates from
        // the user's edits.
        if (it != fonts_.end()) Filling([this, font = it->second] { ShowFont(font); });
    };
    lstFaces.OnSelect = [this] { FieldsChanged(); };
    txtSize.OnChange = [this] { FieldsChanged(); };
    for (ui::CheckBox* box : {&chkBold, &chkItalic, &chkUnderline, &chkStrikethrough})
        box->OnClick = [this] { FieldsChanged(); };
}

// Starts from the stored copy and overlays the fields, so whatever the page has no field for is
// carried over. With no stored font the start is a default StdFont.
gdi::StdFont FontPropertyPage::CurrentFont() const {
    auto it = fonts_.find(lstProperties.Text());
    gdi::StdFont font = it == fonts_.end() ? gdi::StdFont() : it->second;
    const int face = lstFaces.ListIndex();
    // With no face selected (index -1) the name stays as stored, so changing only the size of a
    // font whose face is not installed keeps that face.
    if (face >= 0 && static_cast<std::size_t>(face) < faces_.size())
        font.setName(faces_[static_cast<std::size_t>(face)]);
    // A size that is not a number, or outside the font's range, keeps the size it had.
    const std::string size = txtSize.Text();
    if (automation::IsNumeric(size)) {
        const double points = automation::CDbl(size);
        // The range is above 0 up to and including 2048: with 12 stored, typing 0 or 2049 leaves
        // 12, while 2048 is taken.
        if (points > 0 && points <= 2048) font.setSize(points);
    }
    font.setBold(chkBold.Value() == 1);
    font.setItalic(chkItalic.Value() == 1);
    font.setUnderline(chkUnderline.Value() == 1);
    font.setStrikethrough(chkStrikethrough.Value() == 1);
    return font;
}

void FontPropertyPage::SelectionChanged() {
    // Copies from the previous selection must not survive, since a property of the same name may
    // hold another font now.
    fonts_.clear();
    FillProperties(com::BaseType::Font, lstProperties,
                   [this](const std::string& name, const Variant& value) {
                       if (auto font = com::FontOf(value)) fonts_[name] = *font;
                   });
}

void FontPropertyPage::ShowFont(const gdi::StdFont& font) {
    const auto face = std::find(faces_.begin(), faces_.end(), font.Name());
    // With faces_ holding Arial and Tahoma, a Tahoma font selects index 1; a name not in the list
    // selects nothing.
    lstFaces.setListIndex(face == faces_.end() ? -1 : static_cast<int>(face - faces_.begin()));
    txtSize.setText(automation::CStr(font.Size()));
    chkBold.setValue(font.Bold() ? 1 : 0);
    chkItalic.setValue(font.Italic() ? 1 : 0);
    chkUnderline.setValue(font.Underline() ? 1 : 0);
    chkStrikethrough.setValue(font.Strikethrough() ? 1 : 0);
    picSample.Invalidate();
}

void FontPropertyPage::FieldsChanged() {
    // The repaint comes before the early return, so the sample follows the fields even while they
    // are being filled.
    picSample.Invalidate();
    const std::string property = lstProperties.Text();
    // Fields being filled from a font describe that font; they change nothing.
    if (property.empty() || IsFilling()) return;
    fonts_[property] = CurrentFont();
    NoteEdited(property);
    MarkChanged();
}

// Controls without the property are passed over. FieldsChanged stores the copy before noting the
// edit, so the lookup in fonts_ finds an entry for a property edited there.
void FontPropertyPage::ApplyChanges() {
    ApplyEdited([this](const std::string& property) {
        // Each control gets a font object of its own.
        for (const com::DispatchPtr& c : PropertyPage.SelectedControls())
            if (c && c->TypeInfo().FindMember(property))
                PropertyPage::SetProperty(
                    *c, property,
                    com::FontVariant(std::make_shared<gdi::StdFont>(fonts_[property])));
    });
}

} // namespace tavelo::platform::control
