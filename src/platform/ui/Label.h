#pragma once
// A label: a caption ("&x" marks its access key, which passes the focus to the next control in
// the tab order), left/right/centre Alignment, a transparent (BackStyle 0) or opaque (1)
// background, word wrap within its width, optional single border. Setting Caption from code
// raises OnChange at once, before the call returns, every time it is set. Labels are windowless:
// WindowFromPoint sees the container beneath, though the label gets its mouse notifications.
#include "platform/ui/Control.h"

namespace tavelo::platform::ui {

class Label : public Control {
  public:
    Label();

    const std::string& Caption() const noexcept { return caption_; }
    void setCaption(std::string caption);
    int Alignment() const noexcept { return alignment_; } // 0 left, 1 right, 2 centre
    void setAlignment(int a);
    int BackStyle() const noexcept { return backStyle_; } // 0 transparent, 1 opaque
    void setBackStyle(int s);
    int BorderStyle() const noexcept { return borderStyle_; }
    void setBorderStyle(int s);
    bool WordWrap() const noexcept { return wordWrap_; }
    void setWordWrap(bool w);
    bool UseMnemonic() const noexcept { return useMnemonic_; }
    void setUseMnemonic(bool u);

    std::function<void()> OnChange;
    virtual void RaiseChange();

    char AccessKey() const noexcept override;
    void RaiseAccessKey() override;
    bool IsTransparent() const noexcept override { return backStyle_ == 0; }
    void CopyPropertiesFrom(const Control& other) override;
    void Paint(HDC dc) override;

  private:
    std::string caption_;
    int alignment_ = 0;
    int backStyle_ = 1;
    int borderStyle_ = 0;
    bool wordWrap_ = true;
    bool useMnemonic_ = true;
};

// The access key of a caption: the character after the first single "&", upper-cased; 0 none.
char AccessKeyOf(const std::string& caption) noexcept;

} // namespace tavelo::platform::ui
