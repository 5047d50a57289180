#pragma once
// What a DateBox needs from its host object and its constituent controls: text measuring
// in its font, its scale size, property-change reports, events, letting pending messages
// run, and the field boxes (txtData), separator labels (lblSeparator) and calendar button
// (cmdSelezione) it places on its surface. The control's logic talks only to this, so the
// same logic runs on the real host and on a scripted stand-in.
#include "platform/automation/Variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavelo::datebox {

namespace automation = platform::automation;

enum class ElementArray { txtData, lblSeparator };

class DateBoxSite {
  public:
    virtual ~DateBoxSite() = default;

    // The host object (coordinates and sizes in twips, the control's scale units).
    virtual double TextWidth(std::string_view text) = 0;
    virtual double TextHeight(std::string_view text) = 0;
    virtual double ScaleWidth() = 0;
    virtual double ScaleHeight() = 0;
    virtual double Height() = 0;
    virtual void PropertyChanged(std::string_view name) = 0;
    // Raises an event to the container; by-reference arguments come back in args.
    virtual void RaiseEvent(std::string_view name, std::vector<automation::Variant>& args) = 0;
    virtual void DoEvents() = 0;

    // Control arrays: element 0 is the invisible template.
    virtual int UBound(ElementArray array) = 0;
    virtual void Load(ElementArray array, int index) = 0; // an invisible copy of element 0
    virtual void Unload(ElementArray array, int index) = 0;
    virtual void SetVisible(ElementArray array, int index, bool visible) = 0;
    virtual std::string Tag(ElementArray array, int index) = 0;
    virtual void SetTag(ElementArray array, int index, const std::string& tag) = 0;
    virtual double Left(ElementArray array, int index) = 0;
    virtual double Top(ElementArray array, int index) = 0;
    virtual void SetWidth(ElementArray array, int index, double width) = 0;
    virtual void Place(ElementArray array, int index, double left, double top, double height) = 0;

    virtual void SetCaption(int label, const std::string& caption) = 0;

    // Field boxes. Setting the text leaves the caret at 0 with nothing selected.
    virtual std::string Text(int box) = 0;
    virtual void SetText(int box, const std::string& text) = 0;
    virtual int SelStart(int box) = 0;
    virtual int SelLength(int box) = 0;
    virtual void SetSelection(int box, int start, int length) = 0;
    virtual void SetTabStop(int box, bool tabStop) = 0;
    // Gives the keyboard focus to a box (its got-focus notification follows once pending
    // messages run).
    virtual void SetFocus(int box) = 0;
    virtual void HideCaret(int box) = 0;

    // The calendar button.
    virtual double ButtonWidth() = 0;
    virtual void MoveButton(double left, double top, double width, double height) = 0;
    virtual void SetButtonFontSize(int points) = 0;
    virtual void SetButtonVisible(bool visible) = 0;
};

} // namespace tavelo::datebox
