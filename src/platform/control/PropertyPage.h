#pragma once
// The host object of a property page: what a page HAS. The container tells it the selected
// controls (the first selected at index 0) and the page hears SelectionChanged; it asks the
// page to paint (Paint) and to apply (ApplyChanges). The page marks itself changed through
// setChanged(true), which lets the container offer to apply; the page never needs to clear
// it (the container does after a successful apply). The page reads and writes the selected
// controls' properties late-bound by name, and tells their kind by the type test; errors of
// an apply (a conversion, a control's own property) reach the container as RuntimeError,
// with the properties written before the failure keeping their new values.
#include "platform/automation/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Control.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::platform::control {

using automation::Variant;

// The standard pages a control may list after its own.
inline constexpr std::string_view StandardColorPage = "StandardColor";
inline constexpr std::string_view StandardFontPage = "StandardFont";
inline constexpr std::string_view StandardPicturePage = "StandardPicture";

class PropertyPageEvents {
  public:
    virtual ~PropertyPageEvents() = default;
    virtual void Initialize() {}
    virtual void SelectionChanged() {}
    virtual void ApplyChanges() {}
    virtual void Paint() {}
    virtual void Terminate() {}
};

class PropertyPage {
  public:
    // `events` is the page (outlives its host). widthTwips × heightTwips is the page's size.
    PropertyPage(PropertyPageEvents& events, std::int32_t widthTwips, std::int32_t heightTwips);
    ~PropertyPage();
    PropertyPage(const PropertyPage&) = delete;
    PropertyPage& operator=(const PropertyPage&) = delete;

    // ---- the container's side ----
    // Sets the selection and delivers SelectionChanged (Initialize first, once).
    void SetSelectedControls(std::vector<com::DispatchPtr> controls);
    // ApplyChanges; clears the changed flag when it returns without error. Errors propagate.
    void Apply();
    // Paint (after making the window visible).
    void PaintPage();
    // Terminate, once (the container closes the page before destroying it; a host never
    // notifies from its destructor, when the page is half gone).
    void Close();

    // ---- the page's side ----
    std::span<const com::DispatchPtr> SelectedControls() const noexcept { return selected_; }
    // The first selected control (nullptr when nothing is selected).
    com::Dispatchable* FirstSelected() const noexcept {
        return selected_.empty() ? nullptr : selected_.front().get();
    }
    bool Changed() const noexcept { return changed_; }
    void setChanged(bool changed) noexcept { changed_ = changed; }

    // The type test and late-bound property access the page works with.
    static bool TypeOf(com::Dispatchable& control, const com::CoClassInfo& cls) {
        return com::TypeOf(control, cls);
    }
    static Variant GetProperty(com::Dispatchable& control, std::string_view name) {
        return com::GetProperty(control, name);
    }
    static void SetProperty(com::Dispatchable& control, std::string_view name,
                            const Variant& value) {
        com::SetProperty(control, name, value);
    }

    // The page's surface (its size in twips); constituent controls are its children.
    ui::Control& Window() noexcept { return *window_; }
    template <class T, class... Args> T& Add(Args&&... args) {
        return window_->template Add<T>(std::forward<Args>(args)...);
    }
    std::int32_t WidthTwips() const noexcept { return width_; }
    std::int32_t HeightTwips() const noexcept { return height_; }

  private:
    void EnsureInitialized();

    PropertyPageEvents* events_;
    std::shared_ptr<ui::Control> window_;
    std::int32_t width_, height_;
    std::vector<com::DispatchPtr> selected_;
    bool changed_ = false;
    bool initialized_ = false;
    bool closed_ = false;
};

} // namespace tavelo::platform::control
