#pragma once
// The host object of a property page: what a page HAS. The container tells it the selected
// controls (the first selected at index 0) and the page hears SelectionChanged; it asks the
// page to paint (Paint) and to apply (ApplyChanges). The page marks itself changed through
// setChanged(true), which lets the container offer to apply; the page never needs to clear
// it (the container does after a successful apply). The page reads and writes the selected
// controls' properties late-bound by name, and tells their kind by the type test; errors of
// an apply (a conversion, a control's own property) reach the container as RuntimeError,
// with the properties written before the failure keeping their new values.
//
// A page class usually derives from PropertyPageObject<T>: dispatchable through its binding,
// notified by its host, and owning that host as the member `PropertyPage`; a container finds
// the host of a page object it created through QueryInterface(IID_PropertyPageHost).
#include "platform/automation/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Control.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::platform::control {

using automation::Variant;

// Private interface id under which a page object hands out its PropertyPage host.
inline constexpr com::IID IID_PropertyPageHost =
    com::Guid::FromString("{6B1E58A2-3C0D-4E7F-9A15-2D4C8B7E9F02}");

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
    // OnChanged runs whenever the flag actually changes (the container follows it, to enable
    // its Apply button).
    void setChanged(bool changed);
    std::function<void()> OnChanged;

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
    const std::shared_ptr<ui::Control>& WindowPtr() const noexcept { return window_; }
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

// The usual base of a page class: dispatchable through its binding (DispatchObject<T>),
// notified by its host, and owning that host as the member `PropertyPage`.
template <class T>
class PropertyPageObject : public com::DispatchObject<T>, public PropertyPageEvents {
  public:
    void* QueryInterface(const com::IID& iid) override {
        if (iid == IID_PropertyPageHost) return &PropertyPage;
        return com::DispatchObject<T>::QueryInterface(iid);
    }

  protected:
    PropertyPageObject(std::int32_t widthTwips, std::int32_t heightTwips)
        : PropertyPage(*this, widthTwips, heightTwips) {}

  public:
    control::PropertyPage PropertyPage;
};

// The host of a page object, or nullptr when the object is no property page.
PropertyPage* HostOfPage(com::Dispatchable& object);

} // namespace tavelo::platform::control
