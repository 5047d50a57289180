#include "datebox/DateBoxHost.h"

#include "datebox/DateBox.h"
#include "platform/automation/RuntimeError.h"
#include "platform/ui/Window.h"

#include <functional>
#include <span>

namespace tavelo::datebox {

namespace ui = platform::ui;
using automation::RuntimeError;

namespace {

// The surface the constituent controls lie on; their positions are in twips, the control's
// scale units.
ui::Window& TwipsSurface(platform::control::UserControl& uc) {
    uc.Window().setContainerScale(ui::ScaleMode::Twips);
    return uc.Window();
}

std::shared_ptr<ui::Label> AddHiddenLabel(platform::control::UserControl& uc) {
    ui::Label& label = uc.Add<ui::Label>();
    label.setName("lblValueChanged");
    label.setVisible(false);
    return std::static_pointer_cast<ui::Label>(label.shared_from_this());
}

ui::CommandButton& AddCalendarButton(platform::control::UserControl& uc) {
    ui::CommandButton& b = uc.Add<ui::CommandButton>();
    b.setName("cmdSelezione");
    return b;
}

// Runs a handler of the DateBox while keeping the DateBox alive: a container's event
// handler may remove the control while one of its notifications runs, and the control then
// ends only when the notification has returned.
class Guard {
  public:
    explicit Guard(DateBox& box) : box_(&box), self_(box.weak_from_this()) {}
    template <class F> void operator()(F&& f) const {
        if (auto keep = self_.lock()) f(*box_);
    }

  private:
    DateBox* box_;
    std::weak_ptr<platform::com::Dispatchable> self_;
};

// A mouse notification of element i sent to one of the DateBox's element handlers.
using ElementMouseHandler = void (DateBox::*)(int, std::int16_t, std::int16_t, float, float);
std::function<void(int, int, float, float)> MouseTo(Guard guard, ElementMouseHandler handler,
                                                    int i) {
    return [guard, handler, i](int b, int s, float x, float y) {
        guard([&](DateBox& box) {
            (box.*handler)(i, static_cast<std::int16_t>(b), static_cast<std::int16_t>(s), x, y);
        });
    };
}

} // namespace

DateBoxHost::DateBoxHost(platform::control::UserControl& userControl)
    : UserControl(userControl), txtData(TwipsSurface(userControl), "txtData"),
      lblSeparator(userControl.Window(), "lblSeparator"),
      cmdSelezione(AddCalendarButton(userControl)), lblValueChanged(AddHiddenLabel(userControl)) {
    // The field-box template: borderless so that boxes and labels sit edge to edge, in the
    // window colours a field of text uses.
    ui::TextBox& box = txtData(0);
    box.setBorderStyle(0);
    box.setBackColor(0x80000005u);
    box.setForeColor(0x80000008u);
    box.setTabStop(true);

    ui::Label& label = lblSeparator(0);
    label.setCaption("/");
    label.setBackStyle(0);
    label.setWordWrap(false);
    label.setUseMnemonic(false);
    label.setForeColor(0x80000008u);

    // The calendar button: the Marlett "u" is a down-pointing triangle.
    cmdSelezione.setCaption("u");
    cmdSelezione.Font() = platform::gdi::StdFont("Marlett", 8);
    cmdSelezione.setTabStop(false);
    cmdSelezione.Move(0, 0, ButtonWidthTwips, 300);
    cmdSelezione.setVisible(true);
}

void DateBoxHost::Wire(DateBox& box) {
    const Guard guard(box);
    txtData.SetWiring([guard](ui::TextBox& e) {
        const int i = e.Index();
        e.OnGotFocus = [guard, i] { guard([&](DateBox& b) { b.txtData_GotFocus(i); }); };
        e.OnLostFocus = [guard, i] { guard([&](DateBox& b) { b.txtData_LostFocus(i); }); };
        e.OnKeyDown = [guard, i](int& KeyCode, int Shift) {
            guard([&](DateBox& b) {
                auto code = static_cast<std::int16_t>(KeyCode);
                b.txtData_KeyDown(i, code, static_cast<std::int16_t>(Shift));
                KeyCode = code;
            });
        };
        e.OnKeyPress = [guard, i](int& KeyAscii) {
            guard([&](DateBox& b) {
                auto ascii = static_cast<std::int16_t>(KeyAscii);
                b.txtData_KeyPress(i, ascii);
                KeyAscii = ascii;
            });
        };
        e.OnKeyUp = [guard, i](int& KeyCode, int Shift) {
            guard([&](DateBox& b) {
                auto code = static_cast<std::int16_t>(KeyCode);
                b.txtData_KeyUp(i, code, static_cast<std::int16_t>(Shift));
                KeyCode = code;
            });
        };
        e.OnValidate = [guard, i](bool& Cancel) {
            guard([&](DateBox& b) { b.txtData_Validate(i, Cancel); });
        };
        e.OnMouseDown = MouseTo(guard, &DateBox::txtData_MouseDown, i);
        e.OnMouseMove = MouseTo(guard, &DateBox::txtData_MouseMove, i);
        e.OnMouseUp = MouseTo(guard, &DateBox::txtData_MouseUp, i);
    });
    lblSeparator.SetWiring([guard](ui::Label& e) {
        const int i = e.Index();
        e.OnMouseDown = MouseTo(guard, &DateBox::lblSeparator_MouseDown, i);
        e.OnMouseMove = MouseTo(guard, &DateBox::lblSeparator_MouseMove, i);
        e.OnMouseUp = MouseTo(guard, &DateBox::lblSeparator_MouseUp, i);
    });
    cmdSelezione.OnGotFocus = [guard] { guard([](DateBox& b) { b.cmdSelezione_GotFocus(); }); };
    // Only a release that ends a press on the button opens the popup. A press outside the
    // open popup closes it, and its release then reaches whatever window lies under the
    // pointer: on the button that must not open the popup again at once.
    auto pressed = std::make_shared<int>(0);
    cmdSelezione.OnMouseDown = [guard, pressed](int b, int s, float x, float y) {
        *pressed |= b;
        guard([&](DateBox& box) {
            box.cmdSelezione_MouseDown(static_cast<std::int16_t>(b), static_cast<std::int16_t>(s),
                                       x, y);
        });
    };
    cmdSelezione.OnMouseUp = [guard, pressed](int b, int s, float x, float y) {
        if (!(*pressed & b)) return;
        *pressed &= ~b;
        guard([&](DateBox& box) {
            box.cmdSelezione_MouseUp(static_cast<std::int16_t>(b), static_cast<std::int16_t>(s), x,
                                     y);
        });
    };
    lblValueChanged->OnChange = [guard] { guard([](DateBox& b) { b.lblValueChanged_Change(); }); };
}

ui::Control& DateBoxHost::Element(ElementArray array, int index) {
    if (array == ElementArray::txtData) return txtData(index);
    return lblSeparator(index);
}

double DateBoxHost::TextWidth(std::string_view text) {
    return UserControl.TextWidth(text);
}
double DateBoxHost::TextHeight(std::string_view text) {
    return UserControl.TextHeight(text);
}
double DateBoxHost::ScaleWidth() {
    return UserControl.ScaleWidth();
}
double DateBoxHost::ScaleHeight() {
    return UserControl.ScaleHeight();
}
double DateBoxHost::Height() {
    return UserControl.Height();
}
void DateBoxHost::PropertyChanged(std::string_view name) {
    UserControl.PropertyChanged(name);
}

void DateBoxHost::RaiseEvent(std::string_view name, std::vector<automation::Variant>& args) {
    UserControl.RaiseEventArgs(name, std::span<automation::Variant>(args));
}

void DateBoxHost::DoEvents() {
    platform::control::UserControl::DoEvents();
}

int DateBoxHost::UBound(ElementArray array) {
    return array == ElementArray::txtData ? txtData.UBound() : lblSeparator.UBound();
}

void DateBoxHost::Load(ElementArray array, int index) {
    if (array == ElementArray::txtData)
        txtData.Load(index);
    else
        lblSeparator.Load(index);
    // A pattern longer than the control runs under the calendar button, never over it.
    cmdSelezione.BringToFront();
}

void DateBoxHost::Unload(ElementArray array, int index) {
    if (array == ElementArray::txtData)
        txtData.Unload(index);
    else
        lblSeparator.Unload(index);
}

void DateBoxHost::SetVisible(ElementArray array, int index, bool visible) {
    Element(array, index).setVisible(visible);
}
std::string DateBoxHost::Tag(ElementArray array, int index) {
    return Element(array, index).Tag();
}
void DateBoxHost::SetTag(ElementArray array, int index, const std::string& tag) {
    Element(array, index).setTag(tag);
}
double DateBoxHost::Left(ElementArray array, int index) {
    return Element(array, index).Left();
}
double DateBoxHost::Top(ElementArray array, int index) {
    return Element(array, index).Top();
}
void DateBoxHost::SetWidth(ElementArray array, int index, double width) {
    Element(array, index).setWidth(width < 0 ? 0 : width);
}
void DateBoxHost::Place(ElementArray array, int index, double left, double top, double height) {
    Element(array, index).Move(left, top, std::nullopt, height < 0 ? 0 : height);
}
void DateBoxHost::SetCaption(int label, const std::string& caption) {
    lblSeparator(label).setCaption(caption);
}

std::string DateBoxHost::Text(int box) {
    return txtData(box).Text();
}
void DateBoxHost::SetText(int box, const std::string& text) {
    ui::TextBox& b = txtData(box);
    b.setText(text);
    // Setting the same text again must still leave the caret at the start.
    b.setSelStart(0);
}
int DateBoxHost::SelStart(int box) {
    return txtData(box).SelStart();
}
int DateBoxHost::SelLength(int box) {
    return txtData(box).SelLength();
}
void DateBoxHost::SetSelection(int box, int start, int length) {
    ui::TextBox& b = txtData(box);
    b.setSelStart(start < 0 ? 0 : start);
    b.setSelLength(length < 0 ? 0 : length);
}
void DateBoxHost::SetTabStop(int box, bool tabStop) {
    txtData(box).setTabStop(tabStop);
}

void DateBoxHost::SetFocus(int box) {
    try {
        txtData(box).SetFocus();
    } catch (const RuntimeError&) {
        // A box that cannot take the focus now (the control is hidden) keeps none.
    }
}

void DateBoxHost::HideCaret(int box) {
    ui::HideCaret(txtData(box).hWnd());
}

double DateBoxHost::ButtonWidth() {
    return cmdSelezione.Width();
}
void DateBoxHost::MoveButton(double left, double top, double width, double height) {
    cmdSelezione.Move(left, top, width < 0 ? 0 : width, height < 0 ? 0 : height);
}
void DateBoxHost::SetButtonFontSize(int points) {
    cmdSelezione.Font().setSize(points);
}
void DateBoxHost::SetButtonVisible(bool visible) {
    cmdSelezione.setVisible(visible);
}

} // namespace tavelo::datebox
