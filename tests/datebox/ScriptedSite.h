#pragma once
// A scripted stand-in for a DateBox's host: field boxes with text, selection and focus,
// labels, a button, a fixed text metric, and a recorder of events and property reports.
// Focus moves the way the window system moves it: the box losing the focus validates
// first, the got-focus notification arrives when pending messages run.
#include "datebox/DateBox.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tavelo::datebox::testing {

struct Element {
    bool loaded = false;
    bool visible = false;
    bool tabStop = true;
    std::string tag;
    std::string text; // text of a box, caption of a label
    int selStart = 0;
    int selLength = 0;
    double left = 0, top = 0, width = 0, height = 0;
};

class ScriptedSite : public DateBoxSite {
  public:
    // Width of a text: 100 twips per character, 60 for "_"; height 195.
    static double Measure(std::string_view text) {
        double w = 0;
        for (char c : text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) w += c == '_' ? 60 : 100;
        return w;
    }

    ScriptedSite() {
        boxes.resize(1);
        boxes[0].loaded = true;
        labels.resize(1);
        labels[0].loaded = true;
        labels[0].text = "/";
    }

    DateBox* control = nullptr;
    std::vector<Element> boxes, labels;
    std::vector<std::string> events;     // "Change", "KeyDown 49 0", ...
    std::vector<std::string> properties; // reported property names
    int focused = 0;
    int pendingFocus = 0;
    double scaleWidth = 1200 - 30, scaleHeight = 330 - 30, height = 330;
    double underscoreWidth = 60;
    double buttonLeft = 0, buttonTop = 0, buttonWidth = 240, buttonHeight = 0;
    int buttonFontSize = 8;
    bool buttonVisible = true;

    Element& Of(ElementArray a, int i) {
        return (a == ElementArray::txtData ? boxes : labels).at(i);
    }

    double TextWidth(std::string_view text) override {
        return text == "_" ? underscoreWidth : Measure(text);
    }
    double TextHeight(std::string_view) override { return 195; }
    double ScaleWidth() override { return scaleWidth; }
    double ScaleHeight() override { return scaleHeight; }
    double Height() override { return height; }
    void PropertyChanged(std::string_view name) override { properties.emplace_back(name); }
    void RaiseEvent(std::string_view name, std::vector<automation::Variant>& args) override {
        std::string e(name);
        for (const auto& a : args)
            e += " " + a.ToString();
        events.push_back(e);
    }
    void DoEvents() override {
        while (pendingFocus != 0) {
            const int box = pendingFocus;
            pendingFocus = 0;
            control->txtData_GotFocus(box);
        }
    }

    int UBound(ElementArray a) override {
        auto& v = a == ElementArray::txtData ? boxes : labels;
        int top = 0;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i].loaded) top = static_cast<int>(i);
        return top;
    }
    void Load(ElementArray a, int i) override {
        auto& v = a == ElementArray::txtData ? boxes : labels;
        if (static_cast<std::size_t>(i) >= v.size()) v.resize(static_cast<std::size_t>(i) + 1);
        v[static_cast<std::size_t>(i)] = v[0];
        v[static_cast<std::size_t>(i)].visible = false;
        v[static_cast<std::size_t>(i)].loaded = true;
    }
    void Unload(ElementArray a, int i) override {
        Of(a, i) = Element{};
        if (a == ElementArray::txtData && focused == i) focused = 0;
    }
    void SetVisible(ElementArray a, int i, bool v) override { Of(a, i).visible = v; }
    std::string Tag(ElementArray a, int i) override { return Of(a, i).tag; }
    void SetTag(ElementArray a, int i, const std::string& t) override { Of(a, i).tag = t; }
    double Left(ElementArray a, int i) override { return Of(a, i).left; }
    double Top(ElementArray a, int i) override { return Of(a, i).top; }
    void SetWidth(ElementArray a, int i, double w) override { Of(a, i).width = w; }
    void Place(ElementArray a, int i, double l, double t, double h) override {
        auto& e = Of(a, i);
        e.left = l;
        e.top = t;
        e.height = h;
    }
    void SetCaption(int label, const std::string& c) override {
        Of(ElementArray::lblSeparator, label).text = c;
    }

    std::string Text(int box) override { return boxes.at(box).text; }
    void SetText(int box, const std::string& t) override {
        auto& b = boxes.at(box);
        b.text = t;
        b.selStart = 0;
        b.selLength = 0;
    }
    int SelStart(int box) override { return boxes.at(box).selStart; }
    int SelLength(int box) override { return boxes.at(box).selLength; }
    void SetSelection(int box, int start, int length) override {
        auto& b = boxes.at(box);
        const int n = static_cast<int>(b.text.size());
        b.selStart = std::clamp(start, 0, n);
        b.selLength = std::clamp(length, 0, n - b.selStart);
    }
    void SetTabStop(int box, bool t) override { boxes.at(box).tabStop = t; }
    void SetFocus(int box) override {
        if (box == focused) return;
        if (focused != 0) {
            bool cancel = false;
            control->txtData_Validate(focused, cancel);
            if (cancel) return;
        }
        focused = box;
        pendingFocus = box;
    }
    void HideCaret(int) override {}

    double ButtonWidth() override { return buttonWidth; }
    void MoveButton(double l, double t, double w, double h) override {
        buttonLeft = l;
        buttonTop = t;
        buttonWidth = w;
        buttonHeight = h;
    }
    void SetButtonFontSize(int p) override { buttonFontSize = p; }
    void SetButtonVisible(bool v) override { buttonVisible = v; }

    // Input as the window system delivers it to the focused box: key down, the character
    // (for keys that produce one) and key up.
    void Key(int keyCode, int shift = 0) {
        const int box = focused;
        std::int16_t code = static_cast<std::int16_t>(keyCode);
        control->txtData_KeyDown(box, code, static_cast<std::int16_t>(shift));
        int ch = 0;
        if (keyCode >= '0' && keyCode <= '9')
            ch = keyCode;
        else if (keyCode >= 0x60 && keyCode <= 0x69)
            ch = keyCode - 0x30;
        else if (keyCode == 13 || keyCode == 8)
            ch = keyCode;
        if (ch != 0) {
            std::int16_t ascii = static_cast<std::int16_t>(ch);
            control->txtData_KeyPress(box, ascii);
            if (ascii != 0) // a character the control lets through is inserted
                boxes.at(box).text += static_cast<char>(ascii);
        }
        std::int16_t up = static_cast<std::int16_t>(keyCode);
        control->txtData_KeyUp(box, up, static_cast<std::int16_t>(shift));
    }
    void Type(std::string_view keys) {
        for (char c : keys)
            Key(c);
    }
    void Focus(int box) {
        SetFocus(box);
        DoEvents();
    }
    // The focus leaves the control and comes back to a box (a click from elsewhere).
    void Refocus(int box) {
        focused = 0;
        Focus(box);
    }
    // The texts of all visible boxes and labels in record order, joined by "|".
    std::string Shown() {
        std::string s;
        bool first = true;
        for (const auto& r : control->Fields()) {
            if (!first) s += "|";
            first = false;
            s += r.IsLiteral ? labels.at(r.Control).text : boxes.at(r.Control).text;
        }
        return s;
    }
    int Count(std::string_view name) const {
        int n = 0;
        for (const auto& e : events)
            if (e == name) ++n;
        return n;
    }
};

} // namespace tavelo::datebox::testing
