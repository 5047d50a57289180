#pragma once
// The container's property dialog: a modal form with one tab per property page the first
// selected control lists, in its order, and OK, Cancel and Apply. Every page is told the
// whole selection once and painted when its tab shows. Apply is enabled exactly while the
// current page's changed flag is set. OK and Apply apply every changed page in order; an
// error from a page's apply is shown as a message with the runtime error number and text,
// the dialog stays open on that page, and what the page wrote before the failure stays
// written. OK then closes; Cancel, Escape and closing the form discard what is unapplied.
//
// Pages are made by name: the standard names give the platform's standard pages; any other
// name is a class of the control's library, made by the creator given, or else through the
// registry as "<library>.<name>" (the library named in the control's own programmatic
// identifier).
#include "platform/automation/RuntimeError.h"
#include "platform/com/Dispatch.h"
#include "platform/control/PageWidgets.h"
#include "platform/control/PropertyPage.h"
#include "platform/control/StandardPages.h"
#include "platform/ui/CommandButton.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::platform::control {

class PropertyDialog {
    std::shared_ptr<ui::Form> form_; // first: the controls below lie on it

  public:
    // A page object of a library class, by page name; the first selected control is given.
    using PageCreator =
        std::function<com::DispatchPtr(std::string_view pageName, com::Dispatchable& control)>;

    // Makes every page and hands it the selection. No selection, or a first control that
    // lists no pages, raises 5; a page that cannot be made raises 429.
    explicit PropertyDialog(std::vector<com::DispatchPtr> selection, PageCreator creator = {})
        : PropertyDialog(std::move(selection), {}, std::move(creator)) {}
    // Only the pages named (a standard page for one property, say) instead of the control's
    // list; none named means the control's list.
    PropertyDialog(std::vector<com::DispatchPtr> selection, std::vector<std::string> pageNames,
                   PageCreator creator = {});
    ~PropertyDialog();
    PropertyDialog(const PropertyDialog&) = delete;
    PropertyDialog& operator=(const PropertyDialog&) = delete;

    // Shows the dialog modally; returns when it closes.
    void Show();

    ui::Form& Form() noexcept { return *form_; }
    int PageCount() const noexcept { return static_cast<int>(pages_.size()); }
    PropertyPage& Page(int index) const { return *pages_.at(static_cast<std::size_t>(index)).host; }
    // The page's own object: the dispatchable page of a library class, nullptr for a
    // standard page (see StandardPageAt).
    const com::DispatchPtr& PageObject(int index) const {
        return pages_.at(static_cast<std::size_t>(index)).object;
    }
    StandardPage* StandardPageAt(int index) const {
        return pages_.at(static_cast<std::size_t>(index)).standard.get();
    }
    int CurrentPage() const noexcept { return current_; }
    void ShowPage(int index);

    TabStrip& tabPages;
    ui::CommandButton& cmdOK;
    ui::CommandButton& cmdCancel;
    ui::CommandButton& cmdApply;

    // The text of the last error message shown ("" when none was).
    const std::string& LastMessage() const noexcept { return lastMessage_; }

  private:
    struct Slot {
        std::string caption;
        com::DispatchPtr object;                // a library page
        std::unique_ptr<StandardPage> standard; // or a standard one
        PropertyPage* host = nullptr;
    };
    void MakePages(com::Dispatchable& first, std::vector<std::string> names,
                   const PageCreator& creator);
    void Layout();
    // Applies every changed page in order; false after an error was shown.
    bool ApplyAll();
    void UpdateApply();
    void ShowMessage(const automation::RuntimeError& error);

    std::vector<com::DispatchPtr> selection_;
    std::vector<Slot> pages_;
    int current_ = -1;
    std::string lastMessage_;
};

} // namespace tavelo::platform::control
