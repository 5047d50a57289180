#pragma once
// A one-line text box: the text, a selection (SelStart, SelLength, SelText; drawn highlighted
// while the box has the focus), typing and editing keys that change the text unless the owner
// swallows them (KeyCode / KeyAscii set to 0) or the box is Locked, and OnChange on every change
// of the text, from the user or from code, raised before the change call returns. Setting Text
// leaves the caret at the start with nothing selected. BorderStyle 1 (default) draws the sunken
// 3-D edge, 0 none. The caret is a line at the selection start while focused, unless HideCaret.
// Ctrl+C copies the selection, Ctrl+X cuts it (not when Locked), Ctrl+V pastes the clipboard's
// first line over it (not when Locked).
#include "platform/ui/Control.h"

namespace tavelo::platform::ui {

class TextBox : public Control {
  public:
    TextBox();

    const std::string& Text() const noexcept { return text_; }
    void setText(std::string text); // OnChange when it differs
    // Selection; out-of-range values are limited to the text (negative raises 380).
    int SelStart() const noexcept { return selStart_; }
    void setSelStart(int start); // also empties the selection
    int SelLength() const noexcept { return selLength_; }
    void setSelLength(int length);
    std::string SelText() const;
    void setSelText(std::string text); // replaces the selection, caret after it
    bool Locked() const noexcept { return locked_; }
    void setLocked(bool v) noexcept { locked_ = v; }
    int MaxLength() const noexcept { return maxLength_; } // 0: no limit
    void setMaxLength(int n);
    // 0 left, 1 right, 2 centre.
    int Alignment() const noexcept { return alignment_; }
    void setAlignment(int a);
    int BorderStyle() const noexcept { return borderStyle_; }
    void setBorderStyle(int s);
    bool CaretHidden() const noexcept { return caretHidden_; }

    std::function<void()> OnChange;
    virtual void RaiseChange();

    bool CanTakeFocus() const noexcept override { return true; }
    bool WantsCharacters() const noexcept override { return true; }
    void CopyPropertiesFrom(const Control& other) override;
    void Paint(HDC dc) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // x in client pixels of the character boundary before character i (0..length).
    int CaretX(int i);
    // The character boundary nearest to client x.
    int BoundaryAt(int x);

  protected:
    void DefaultKeyDown(int KeyCode, int Shift) override;
    void DefaultKeyPress(int KeyAscii) override;
    void DefaultMouseDown(int Button, int Shift, int x, int y) override;
    void DefaultMouseMove(int Button, int Shift, int x, int y) override;

  private:
    friend BOOL HideCaret(HWND hwnd);
    friend BOOL ShowCaret(HWND hwnd);
    void ReplaceSelection(const std::string& with);
    void SetSelection(int anchor, int caret);
    void ChangeText(std::string text, int caret);

    std::string text_;
    int selStart_ = 0, selLength_ = 0;
    int anchor_ = 0; // the fixed end of a selection made with Shift or the mouse
    bool locked_ = false;
    int maxLength_ = 0;
    int alignment_ = 0;
    int borderStyle_ = 1;
    bool caretHidden_ = false;
    bool dragging_ = false;
};

} // namespace tavelo::platform::ui
