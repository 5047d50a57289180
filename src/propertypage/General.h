#pragma once
// The library's property page: two panels of the same size at the same place, one with the
// main properties of a CommandBox and one with those of a ProgressBox. The page shows the
// panel of the first selected control's kind, fills it from that control, marks itself
// changed on every edit and writes the fields back when the container applies. It tells the
// kind by the type test and reaches the control only late-bound, by property name.
#include "platform/control/PropertyPage.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextBox.h"

#include <cstdint>
#include <memory>

namespace tavelo::propertypage {

namespace com = platform::com;
namespace control = platform::control;
namespace ui = platform::ui;

// The key to pass on for a key typed into a numeric field, 0 to discard it: digits, the full
// stop and Ctrl+C pass, the comma too where it is allowed; everything else (Backspace
// included) is discarded.
int FilterNumericKey(int key, bool commaAllowed) noexcept;

class General final : public control::PropertyPageObject<General> {
    struct PrivateTag {};

  public:
    static constexpr std::int32_t PageWidth = 5160, PageHeight = 3495; // twips

    static std::shared_ptr<General> Create();
    explicit General(PrivateTag);
    ~General() override;

    static const com::DispatchBinding<General>& Binding();

    // PropertyPageEvents
    void SelectionChanged() override;
    void ApplyChanges() override;
    void Paint() override;

    // Panel 0 holds the CommandBox fields, panel 1 the ProgressBox fields.
    ui::ControlArray<ui::Frame> fraGeneral;

  private:
    bool PlacePanels();
    const bool panelsPlaced_ = PlacePanels(); // before the fields that lie on the panels

  public:
    ui::Label& lblInterleave;
    ui::TextBox& txtInterleave;
    ui::Label& lblText;
    ui::TextBox& txtText;
    ui::CheckBox& chkShowFocusRect;
    ui::CheckBox& chkUseMaskColor;
    ui::CheckBox& chkHighLighted;
    ui::CheckBox& chkEnabled;

    ui::Label& lblValue;
    ui::TextBox& txtValue;
    ui::Label& lblMinValue;
    ui::TextBox& txtMinValue;
    ui::Label& lblMaxValue;
    ui::TextBox& txtMaxValue;
    ui::Label& lblPercentual;
    ui::TextBox& txtPercentual;
    ui::CheckBox& chkShowPercentual;
    ui::Label& lblTimerChangedInterval;
    ui::TextBox& txtTimerChangedInterval;
    ui::CheckBox& chkEnabledPB;
    ui::Label& Label1;
    ui::TextBox& txtTextPB;

  private:
    void FitFont();
    void Wire();
    // The first selected control when it is of the class named, else nullptr.
    com::Dispatchable* FirstSelectedOf(const char* className) const;
};

} // namespace tavelo::propertypage
