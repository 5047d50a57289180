// The General page: its panels and fields at their design positions and tab order, and the
// page notifications (which panel shows, filling the fields, writing them back).
#include "propertypage/General.h"

#include "frame/ClassFactories.h"
#include "frame/TypeLibrary.h"
#include "platform/automation/Runtime.h"
#include "platform/control/PageWidgets.h"
#include "platform/gdi/CodePage.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tavelo::propertypage {

namespace automation = platform::automation;
using automation::Variant;
using control::PropertyPage;

namespace {

const bool registered = frame::RegisterClassFactory(frame::CLSID_General, [] {
    return std::static_pointer_cast<com::Dispatchable>(General::Create());
});

// Both panels lie at the same place with the same size (twips, inside the page).
constexpr double PanelLeft = 180, PanelTop = 180, PanelWidth = 4815, PanelHeight = 2535;

template <class T>
T& Field(ui::Frame& panel, const char* name, double left, double top, double width, double height) {
    return control::PlaceOn<T>(panel, name, left, top, width, height);
}

ui::Label& Caption(ui::Frame& panel, const char* name, const char* caption, double left, double top,
                   double width, double height) {
    auto& l = control::PlaceLabel(panel, name, caption, left, top, width, height);
    l.setAlignment(1); // every label ends just left of its field
    return l;
}

ui::CheckBox& Check(ui::Frame& panel, const char* name, const char* caption, double left,
                    double top, double width, double height) {
    auto& c = Field<ui::CheckBox>(panel, name, left, top, width, height);
    c.setCaption(caption);
    return c;
}

// Orders the controls of one container by their design tab indices.
void SetTabOrder(std::vector<std::pair<ui::Control*, int>> order) {
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    for (std::size_t rank = 0; rank < order.size(); ++rank)
        order[rank].first->setTabIndex(static_cast<int>(rank));
}

// Check boxes draw their caption to the right of the box and a gap.
constexpr int CheckBoxTextLeft = 17;

bool IsChecked(const ui::CheckBox& box) {
    return box.Value() == 1; // grayed counts as not checked
}

// A Boolean property as a check mark: the property And 1.
int CheckOf(com::Dispatchable& c, const char* property) {
    return PropertyPage::GetProperty(c, property).ToLong() & 1;
}

// The text boxes hold the system code page; properties and the runtime's conversions take
// UTF-8. Both ways go through these two.
std::string FieldText(const ui::TextBox& box) {
    return platform::gdi::SystemCodePageToUtf8(box.Text());
}
void Fill(ui::TextBox& box, const std::string& utf8) {
    box.setText(platform::gdi::Utf8ToSystemCodePage(utf8));
}

// A string property as it stands, a numeric one as text in the user's regional settings.
std::string StringOf(com::Dispatchable& c, const char* property) {
    return PropertyPage::GetProperty(c, property).ToString();
}
std::string TextOf(com::Dispatchable& c, const char* property) {
    return automation::CStr(PropertyPage::GetProperty(c, property));
}

} // namespace

int FilterNumericKey(int key, bool commaAllowed) noexcept {
    if (commaAllowed && key == ',') return key;
    if ((key >= '0' && key <= '9') || key == '.' || key == 3) return key;
    return 0;
}

std::shared_ptr<General> General::Create() {
    return std::make_shared<General>(PrivateTag{});
}

bool General::PlacePanels() {
    fraGeneral.Place(1);
    fraGeneral.ForEach([](ui::Frame& panel) {
        panel.setBorderStyle(0);
        panel.Move(PanelLeft, PanelTop, PanelWidth, PanelHeight);
    });
    return true;
}

General::General(PrivateTag)
    : PropertyPageObject(PageWidth, PageHeight),
      fraGeneral(PropertyPage.Window(), "fraGeneral", ui::FirstElement::Member),
      lblInterleave(Caption(fraGeneral(0), "lblInterleave", "Interleave:", 0, 30, 750, 195)),
      txtInterleave(Field<ui::TextBox>(fraGeneral(0), "txtInterleave", 840, 15, 840, 300)),
      lblText(Caption(fraGeneral(0), "lblText", "Text:", 390, 420, 360, 195)),
      txtText(Field<ui::TextBox>(fraGeneral(0), "txtText", 840, 390, 2700, 300)),
      chkShowFocusRect(
          Check(fraGeneral(0), "chkShowFocusRect", "ShowFocusRect", 840, 855, 2700, 285)),
      chkUseMaskColor(
          Check(fraGeneral(0), "chkUseMaskColor", "UseMaskColor", 840, 1170, 2700, 285)),
      chkHighLighted(Check(fraGeneral(0), "chkHighLighted", "HighLighted", 840, 1485, 2700, 285)),
      chkEnabled(Check(fraGeneral(0), "chkEnabled", "Enabled", 840, 1815, 2700, 285)),
      lblValue(Caption(fraGeneral(1), "lblValue", "Value:", 1155, 45, 450, 195)),
      txtValue(Field<ui::TextBox>(fraGeneral(1), "txtValue", 1740, 0, 1260, 300)),
      lblMinValue(Caption(fraGeneral(1), "lblMinValue", "MinValue:", 900, 435, 705, 195)),
      txtMinValue(Field<ui::TextBox>(fraGeneral(1), "txtMinValue", 1740, 375, 1260, 300)),
      lblMaxValue(Caption(fraGeneral(1), "lblMaxValue", "MaxValue:", 855, 825, 750, 195)),
      txtMaxValue(Field<ui::TextBox>(fraGeneral(1), "txtMaxValue", 1740, 765, 1260, 300)),
      lblPercentual(Caption(fraGeneral(1), "lblPercentual", "Percentual:", 795, 1215, 810, 195)),
      txtPercentual(Field<ui::TextBox>(fraGeneral(1), "txtPercentual", 1740, 1155, 1260, 300)),
      chkShowPercentual(
          Check(fraGeneral(1), "chkShowPercentual", "ShowPercentual", 3060, 1155, 1680, 285)),
      lblTimerChangedInterval(Caption(fraGeneral(1), "lblTimerChangedInterval",
                                      "TimerChangedInterval:", 0, 1605, 1605, 195)),
      txtTimerChangedInterval(
          Field<ui::TextBox>(fraGeneral(1), "txtTimerChangedInterval", 1740, 1545, 1260, 300)),
      chkEnabledPB(Check(fraGeneral(1), "chkEnabledPB", "Enabled", 3060, 1545, 1680, 285)),
      Label1(Caption(fraGeneral(1), "Label1", "Text:", 1245, 1995, 360, 195)),
      txtTextPB(Field<ui::TextBox>(fraGeneral(1), "txtTextPB", 1740, 1935, 1260, 300)) {
    SetTabOrder({{&fraGeneral(0), 0}, {&fraGeneral(1), 9}});
    SetTabOrder({{&lblInterleave, 8},
                 {&txtInterleave, 6},
                 {&lblText, 7},
                 {&txtText, 5},
                 {&chkShowFocusRect, 4},
                 {&chkUseMaskColor, 3},
                 {&chkHighLighted, 2},
                 {&chkEnabled, 1}});
    SetTabOrder({{&lblValue, 20},
                 {&txtValue, 15},
                 {&lblMinValue, 19},
                 {&txtMinValue, 13},
                 {&lblMaxValue, 18},
                 {&txtMaxValue, 12},
                 {&lblPercentual, 17},
                 {&txtPercentual, 11},
                 {&chkShowPercentual, 14},
                 {&lblTimerChangedInterval, 16},
                 {&txtTimerChangedInterval, 10},
                 {&chkEnabledPB, 23},
                 {&Label1, 22},
                 {&txtTextPB, 21}});
    FitFont();
    Wire();
}

// The panels (and the fields on them) leave the page's window with the control array.
General::~General() = default;

void General::FitFont() {
    // The design widths were laid out for a narrower face than this platform's sans family:
    // the fields share the controls' usual face at the largest size, up to 8 points, at
    // which every caption fits its width.
    std::vector<std::pair<std::string, int>> captions;
    auto room = [](const ui::Control& c, int taken) {
        return static_cast<int>(c.Width() / ui::TwipsPerPixel) - taken;
    };
    for (ui::Label* l : {&lblInterleave, &lblText, &lblValue, &lblMinValue, &lblMaxValue,
                         &lblPercentual, &lblTimerChangedInterval, &Label1})
        captions.emplace_back(l->Caption(), room(*l, 0));
    for (ui::CheckBox* c : {&chkShowFocusRect, &chkUseMaskColor, &chkHighLighted, &chkEnabled,
                            &chkShowPercentual, &chkEnabledPB})
        captions.emplace_back(c->Caption(), room(*c, CheckBoxTextLeft));
    platform::gdi::StdFont font = lblValue.Font();
    for (double size = 8; size >= 6; size -= 0.25) {
        font.setSize(size);
        if (std::all_of(captions.begin(), captions.end(), [&](const auto& c) {
                return platform::gdi::TextWidth(font, c.first) <= c.second;
            }))
            break;
    }
    fraGeneral.ForEach([&](ui::Frame& panel) {
        for (auto& child : panel.Children())
            if (auto* c = dynamic_cast<ui::Control*>(child.get())) c->setFont(font);
    });
}

void General::Wire() {
    // Every edit marks the page changed; the page never clears the flag itself.
    auto markChanged = [this] { PropertyPage.setChanged(true); };
    for (ui::TextBox* box : {&txtInterleave, &txtText, &txtValue, &txtMinValue, &txtMaxValue,
                             &txtPercentual, &txtTimerChangedInterval, &txtTextPB})
        box->OnChange = markChanged;
    for (ui::CheckBox* box : {&chkShowFocusRect, &chkUseMaskColor, &chkHighLighted, &chkEnabled,
                              &chkShowPercentual, &chkEnabledPB})
        box->OnClick = markChanged;
    for (ui::TextBox* box : {&txtValue, &txtMinValue, &txtMaxValue})
        box->OnKeyPress = [](int& KeyAscii) { KeyAscii = FilterNumericKey(KeyAscii, true); };
    for (ui::TextBox* box : {&txtPercentual, &txtTimerChangedInterval, &txtInterleave})
        box->OnKeyPress = [](int& KeyAscii) { KeyAscii = FilterNumericKey(KeyAscii, false); };
}

const com::DispatchBinding<General>& General::Binding() {
    static const auto binding =
        com::DispatchBinding<General>(frame::ClassInfo("General")).Complete();
    return binding;
}

com::Dispatchable* General::FirstSelectedOf(const char* className) const {
    com::Dispatchable* c = PropertyPage.FirstSelected();
    return c && PropertyPage::TypeOf(*c, frame::ClassInfo(className)) ? c : nullptr;
}

void General::Paint() {
    fraGeneral(0).setVisible(FirstSelectedOf("CommandBox") != nullptr);
    fraGeneral(1).setVisible(FirstSelectedOf("ProgressBox") != nullptr);
}

void General::SelectionChanged() {
    if (com::Dispatchable* C = FirstSelectedOf("ProgressBox")) {
        Fill(txtTimerChangedInterval, TextOf(*C, "TimerChangedInterval"));
        Fill(txtPercentual, TextOf(*C, "Percentual"));
        Fill(txtMaxValue, TextOf(*C, "MaxValue"));
        Fill(txtMinValue, TextOf(*C, "MinValue"));
        chkShowPercentual.setValue(CheckOf(*C, "ShowPercentual"));
        Fill(txtValue, TextOf(*C, "Value"));
        chkEnabledPB.setValue(CheckOf(*C, "Enabled"));
        Fill(txtTextPB, StringOf(*C, "Text"));
    } else if (com::Dispatchable* C = FirstSelectedOf("CommandBox")) {
        chkEnabled.setValue(CheckOf(*C, "Enabled"));
        chkHighLighted.setValue(CheckOf(*C, "HighLighted"));
        chkUseMaskColor.setValue(CheckOf(*C, "UseMaskColor"));
        chkShowFocusRect.setValue(CheckOf(*C, "ShowFocusRect"));
        Fill(txtText, StringOf(*C, "Text"));
        Fill(txtInterleave, TextOf(*C, "Interleave"));
    }
}

void General::ApplyChanges() {
    using automation::CInt;
    using automation::CLng;
    using automation::CSng;
    // In the order given: a failing conversion leaves what was written before it written.
    if (com::Dispatchable* C = FirstSelectedOf("ProgressBox")) {
        auto set = [C](const char* property, const Variant& value) {
            PropertyPage::SetProperty(*C, property, value);
        };
        set("TimerChangedInterval", Variant(CLng(FieldText(txtTimerChangedInterval))));
        set("Percentual", Variant(CInt(FieldText(txtPercentual))));
        set("MaxValue", Variant(CSng(FieldText(txtMaxValue))));
        set("MinValue", Variant(CSng(FieldText(txtMinValue))));
        set("ShowPercentual", Variant(IsChecked(chkShowPercentual)));
        set("Value", Variant(CSng(FieldText(txtValue))));
        set("Enabled", Variant(IsChecked(chkEnabledPB)));
        set("Text", Variant(FieldText(txtTextPB)));
    } else if (com::Dispatchable* C = FirstSelectedOf("CommandBox")) {
        auto set = [C](const char* property, const Variant& value) {
            PropertyPage::SetProperty(*C, property, value);
        };
        set("Enabled", Variant(IsChecked(chkEnabled)));
        set("HighLighted", Variant(IsChecked(chkHighLighted)));
        set("UseMaskColor", Variant(IsChecked(chkUseMaskColor)));
        set("ShowFocusRect", Variant(IsChecked(chkShowFocusRect)));
        set("Text", Variant(FieldText(txtText)));
        // The number at the start of the text; the control rounds it to its own type.
        set("Interleave", Variant(automation::Val(FieldText(txtInterleave))));
    }
}

} // namespace tavelo::propertypage
