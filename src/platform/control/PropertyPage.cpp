/*
 * Relays the container's calls to the page's event handlers and keeps their order. Initialize is
 * delayed until the first selection, apply or paint, and Terminate is sent only to a page that was
 * initialized. The changed flag links both sides, since the page sets it and a successful Apply
 * clears it.
 */
#include "platform/control/PropertyPage.h"

namespace tavelo::platform::control {

namespace {
// The page's surface: a plain container window whose children are the page's fields, with
// positions in twips.
class PageWindow final : public ui::Control {
  public:
    PageWindow() : ui::Control("PropertyPage") { setContainerScale(ui::ScaleMode::Twips); }
};
} // namespace

// Only stores the page's address: the page is still being constructed here, so no event may be
// sent yet.
PropertyPage::PropertyPage(PropertyPageEvents& events, std::int32_t widthTwips,
                           std::int32_t heightTwips)
    : events_(&events), window_(std::make_shared<PageWindow>()), width_(widthTwips),
      height_(heightTwips) {
    window_->Move(0, 0, widthTwips, heightTwips);
}

PropertyPage::~PropertyPage() = default;

void PropertyPage::Close() {
    if (!initialized_ || closed_) return;
    closed_ = true;
    events_->Terminate();
}

void PropertyPage::EnsureInitialized() {
    if (initialized_) return;
    // Set before the call, so an Initialize that leads back here does not run twice.
    initialized_ = true;
    events_->Initialize();
}

void PropertyPage::SetSelectedControls(std::vector<com::DispatchPtr> controls) {
    EnsureInitialized();
    selected_ = std::move(controls);
    events_->SelectionChanged();
}

void PropertyPage::Apply() {
    EnsureInitialized();
    events_->ApplyChanges();
    // Skipped when ApplyChanges throws, so the page stays marked changed and can be applied again.
    setChanged(false);
}

void PropertyPage::setChanged(bool changed) {
    if (changed_ == changed) return;
    changed_ = changed;
    if (OnChanged) {
        auto notify = OnChanged; // the handler may replace itself
        notify();
    }
}

PropertyPage* HostOfPage(com::Dispatchable& object) {
    // The cast is valid only if QueryInterface returned a PropertyPage pointer for this id.
    return static_cast<PropertyPage*>(object.QueryInterface(IID_PropertyPageHost));
}

void PropertyPage::PaintPage() {
    EnsureInitialized();
    window_->setVisible(true);
    events_->Paint();
}

} // namespace tavelo::platform::control
