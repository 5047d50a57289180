#pragma once
// The real surroundings of a DateBox: its host object (UserControl) and the constituent
// controls placed on its surface — the field boxes txtData and separator labels
// lblSeparator (control arrays whose element 0 is the invisible template), the calendar
// button cmdSelezione with the Marlett down triangle, and the hidden label lblValueChanged
// that carries dates to and from the calendar popup. It routes their notifications to the
// DateBox handlers and answers the DateBox's DateBoxSite calls.
#include "datebox/DateBoxSite.h"
#include "platform/control/UserControl.h"
#include "platform/ui/CommandButton.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextBox.h"

#include <memory>

namespace tavelo::datebox {

class DateBox;

class DateBoxHost final : public DateBoxSite {
  public:
    // Builds the design-time constituent controls on the control's surface.
    explicit DateBoxHost(platform::control::UserControl& userControl);
    // Sends the constituent controls' notifications to `box`.
    void Wire(DateBox& box);

    platform::control::UserControl& UserControl;
    platform::ui::ControlArray<platform::ui::TextBox> txtData;
    platform::ui::ControlArray<platform::ui::Label> lblSeparator;
    platform::ui::CommandButton& cmdSelezione;
    std::shared_ptr<platform::ui::Label> lblValueChanged;

    // The calendar button's width at design time, in twips.
    static constexpr double ButtonWidthTwips = 240;

    double TextWidth(std::string_view text) override;
    double TextHeight(std::string_view text) override;
    double ScaleWidth() override;
    double ScaleHeight() override;
    double Height() override;
    void PropertyChanged(std::string_view name) override;
    void RaiseEvent(std::string_view name, std::vector<automation::Variant>& args) override;
    void DoEvents() override;

    int UBound(ElementArray array) override;
    void Load(ElementArray array, int index) override;
    void Unload(ElementArray array, int index) override;
    void SetVisible(ElementArray array, int index, bool visible) override;
    std::string Tag(ElementArray array, int index) override;
    void SetTag(ElementArray array, int index, const std::string& tag) override;
    double Left(ElementArray array, int index) override;
    double Top(ElementArray array, int index) override;
    void SetWidth(ElementArray array, int index, double width) override;
    void Place(ElementArray array, int index, double left, double top, double height) override;
    void SetCaption(int label, const std::string& caption) override;

    std::string Text(int box) override;
    void SetText(int box, const std::string& text) override;
    int SelStart(int box) override;
    int SelLength(int box) override;
    void SetSelection(int box, int start, int length) override;
    void SetTabStop(int box, bool tabStop) override;
    void SetFocus(int box) override;
    void HideCaret(int box) override;

    double ButtonWidth() override;
    void MoveButton(double left, double top, double width, double height) override;
    void SetButtonFontSize(int points) override;
    void SetButtonVisible(bool visible) override;

  private:
    platform::ui::Control& Element(ElementArray array, int index);
};

} // namespace tavelo::datebox
