// The standard picture page: a picture property, a file to load into it (BMP, ICO, PNG, JPEG
// or GIF), a button that clears it, and a preview at natural size.
#include "platform/automation/RuntimeError.h"
#include "platform/com/StdObjects.h"
#include "platform/control/StandardPages.h"
#include "platform/gdi/CodePage.h"

#include <algorithm>

namespace tavelo::platform::control {

PicturePropertyPage::PicturePropertyPage()
    : lblProperty(
          PlaceLabel(PropertyPage.Window(), "lblProperty", "Properties:", 120, 120, 1800, 195)),
      lstProperties(
          PlaceOn<ItemList>(PropertyPage.Window(), "lstProperties", 120, 360, 1800, 1500)),
      lblFile(PlaceLabel(PropertyPage.Window(), "lblFile", "File:", 2040, 120, 3000, 195)),
      txtFile(PlaceOn<ui::TextBox>(PropertyPage.Window(), "txtFile", 2040, 360, 3000, 300)),
      cmdLoad(PlaceOn<ui::CommandButton>(PropertyPage.Window(), "cmdLoad", 2040, 780, 1095, 345)),
      cmdClear(PlaceOn<ui::CommandButton>(PropertyPage.Window(), "cmdClear", 3255, 780, 1095, 345)),
      picPreview(
          PlaceOn<ui::PictureBox>(PropertyPage.Window(), "picPreview", 2040, 1260, 3000, 2100)),
      lblError(PlaceLabel(PropertyPage.Window(), "lblError", "", 120, 1980, 1800, 1380)) {
    cmdLoad.setCaption("Load");
    cmdClear.setCaption("Clear");
    lstProperties.OnSelect = [this] { ShowCurrent(); };
    cmdLoad.OnClick = [this] { LoadFile(); };
    cmdClear.OnClick = [this] {
        const std::string property = lstProperties.Text();
        if (property.empty()) return;
        pictures_[property] = std::make_shared<gdi::StdPicture>();
        NoteEdited(property);
        ShowCurrent();
        MarkChanged();
    };
}

void PicturePropertyPage::SelectionChanged() {
    pictures_.clear();
    FillProperties(com::BaseType::Picture, lstProperties,
                   [this](const std::string& name, const Variant& value) {
                       pictures_[name] = com::PictureOf(value);
                   });
}

void PicturePropertyPage::ShowCurrent() {
    auto it = pictures_.find(lstProperties.Text());
    picPreview.setPicture(it == pictures_.end() ? nullptr : it->second);
}

void PicturePropertyPage::LoadFile() {
    const std::string property = lstProperties.Text();
    if (property.empty() || txtFile.Text().empty()) return;
    // The text box holds the system code page; file names, and the errors naming them, are
    // UTF-8.
    try {
        pictures_[property] = gdi::LoadPicture(gdi::SystemCodePageToUtf8(txtFile.Text()));
    } catch (const automation::RuntimeError& e) {
        // The picture the property had stays; the page says why the file was refused.
        lblError.setCaption(gdi::Utf8ToSystemCodePage(e.what()));
        return;
    }
    lblError.setCaption("");
    NoteEdited(property);
    ShowCurrent();
    MarkChanged();
}

void PicturePropertyPage::ApplyChanges() {
    ApplyEdited([this](const std::string& property) {
        WriteToSelection(property, com::PictureVariant(pictures_[property]));
    });
}

} // namespace tavelo::platform::control
