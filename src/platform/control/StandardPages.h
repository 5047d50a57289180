#pragma once
// The standard property pages a control may list after its own: "StandardColor" (the colour
// properties of the selection, a palette and the system colours by name), "StandardFont"
// (the font properties: face, size, bold, italic, underline, strikethrough, with a sample in
// the real font) and "StandardPicture" (the picture properties: load from a file, clear, a
// preview). Each finds the properties of its kind in the first selected control's type
// information, shows that control's values, and on apply writes what the user changed into
// every selected control that has the property, late-bound by name. Filling a page from the
// selection does not mark it changed; every user edit does.
#include "platform/control/PageWidgets.h"
#include "platform/control/PropertyPage.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Picture.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/CommandButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TextBox.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::platform::control {

class StandardPage : public PropertyPageEvents {
  public:
    static constexpr std::int32_t Width = 5160, Height = 3495; // twips, as a library page

    ~StandardPage() override;
    control::PropertyPage PropertyPage;
    // The tab caption ("Color", "Font", "Picture").
    virtual std::string Caption() const = 0;

  protected:
    StandardPage();
    // The names of the first selected control's read-write properties of a type.
    std::vector<std::string> PropertiesOfType(com::BaseType type) const;
    // Writes a value into every selected control that has the property.
    void WriteToSelection(const std::string& property, const Variant& value);
    // Runs a fill (which may nest) without marking the page changed.
    template <class F> void Filling(F&& fill) {
        struct Restore {
            bool& flag;
            bool was;
            ~Restore() { flag = was; }
        } restore{filling_, filling_};
        filling_ = true;
        fill();
    }
    // Lists the first selected control's properties of a type in `list`, the first one
    // selected, handing each one's value to `read`, without marking the page changed.
    template <class F> void FillProperties(com::BaseType type, ItemList& list, F&& read) {
        ForgetEdits();
        Filling([&] {
            const auto names = PropertiesOfType(type);
            if (com::Dispatchable* c = PropertyPage.FirstSelected())
                for (const auto& name : names)
                    read(name, PropertyPage::GetProperty(*c, name));
            list.setItems(names);
            list.setListIndex(0);
        });
    }
    bool IsFilling() const noexcept { return filling_; }
    // The properties the user changed, in the order first changed; apply writes them in
    // that order, and what was written stays written when a later one fails.
    void NoteEdited(const std::string& property);
    void ForgetEdits() noexcept { edited_.clear(); }
    template <class F> void ApplyEdited(F&& write) {
        while (!edited_.empty()) {
            write(edited_.front());
            edited_.erase(edited_.begin());
        }
    }
    void MarkChanged() {
        if (!filling_) PropertyPage.setChanged(true);
    }

  private:
    bool filling_ = false;
    std::vector<std::string> edited_;
};

// The standard page of that name, or nullptr for any other name.
std::unique_ptr<StandardPage> MakeStandardPage(std::string_view name);

// The names of the system colours (index 0 to 30), as the colour page lists them.
const std::vector<std::string>& SystemColorNames();
// "&H8000000F&": the form in which colours are written in code and the property browser.
std::string OleColorText(std::uint32_t oleColor);

class ColorPropertyPage final : public StandardPage {
  public:
    ColorPropertyPage();
    std::string Caption() const override { return "Color"; }
    void SelectionChanged() override;
    void ApplyChanges() override;

    ui::Label& lblProperty;
    ItemList& lstProperties;
    ui::Label& lblPalette;
    ColorGrid& grdPalette;
    ui::Label& lblSystem;
    ItemList& lstSystemColors;
    PaintedBox& picSample;
    ui::Label& lblValue;

    // The colour shown for the property selected in the list.
    std::uint32_t CurrentColor() const;

  private:
    void ShowCurrent();
    void Pick(std::uint32_t oleColor);
    std::map<std::string, std::uint32_t> values_; // every colour property, as shown
};

class FontPropertyPage final : public StandardPage {
  public:
    FontPropertyPage();
    std::string Caption() const override { return "Font"; }
    void SelectionChanged() override;
    void ApplyChanges() override;

    ui::Label& lblProperty;
    ItemList& lstProperties;
    ui::Label& lblFace;
    ItemList& lstFaces;
    ui::Label& lblSize;
    ui::TextBox& txtSize;
    ui::CheckBox& chkBold;
    ui::CheckBox& chkItalic;
    ui::CheckBox& chkUnderline;
    ui::CheckBox& chkStrikethrough;
    PaintedBox& picSample;

    // The font the fields describe (what apply writes).
    gdi::StdFont CurrentFont() const;

  private:
    void ShowFont(const gdi::StdFont& font);
    void FieldsChanged();
    std::map<std::string, gdi::StdFont> fonts_;
    std::vector<std::string> faces_; // the installed families, as lstFaces lists them
};

class PicturePropertyPage final : public StandardPage {
  public:
    PicturePropertyPage();
    std::string Caption() const override { return "Picture"; }
    void SelectionChanged() override;
    void ApplyChanges() override;

    ui::Label& lblProperty;
    ItemList& lstProperties;
    ui::Label& lblFile;
    ui::TextBox& txtFile;
    ui::CommandButton& cmdLoad;
    ui::CommandButton& cmdClear;
    ui::PictureBox& picPreview;
    ui::Label& lblError;

    // Loads the file named in txtFile into the selected property (what the Load button does);
    // a file that cannot be read is shown in lblError and changes nothing.
    void LoadFile();

  private:
    void ShowCurrent();
    std::map<std::string, std::shared_ptr<gdi::StdPicture>> pictures_;
};

} // namespace tavelo::platform::control
