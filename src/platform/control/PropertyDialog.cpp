/*
 * Runs a modal dialog that edits the selected controls through a set of property pages, one tab
 * each. The constructor does the work in order: MakePages() fills pages_, Layout() sizes the form
 * round them and adopts their windows, then the handlers are wired, the pages receive the
 * selection and the first one is shown. From then on the tabs and keys lead to ShowPage(), a
 * page's OnChanged to UpdateApply(), and OK and Apply to ApplyAll(). The title and the page list
 * come from the first control, while the pages edit the whole selection.
 */
#include "platform/control/PropertyDialog.h"

#include "platform/com/Registry.h"
#include "platform/control/UserControl.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace tavelo::platform::control {

namespace {

using automation::RuntimeError;

// Twips: the margin round everything, the tab row, the buttons.
constexpr double Margin = 120, TabHeight = 330, ButtonWidth = 1095, ButtonHeight = 375;

std::string CaptionOf(com::Dispatchable& control) {
    if (UserControl* host = HostOf(control)) {
        const std::string& name = host->Extender().Name();
        if (!name.empty()) return name + " Properties";
    }
    return "Properties";
}

// A page class of the control's own library, through the registry.
com::DispatchPtr CreateFromRegistry(std::string_view pageName, com::Dispatchable& control) {
    // The library is the part of the control's ProgID before the first dot: a control registered
    // as "Lib.Gauge" and a page "GaugePage" give "Lib.GaugePage". Missing class information and a
    // missing registry record both leave the library empty and end in the error below.
    const com::CoClassInfo* cls = control.ClassInfo();
    const auto record = cls ? com::FindClass(cls->Clsid().ToString()) : std::nullopt;
    const std::string library =
        record ? record->progId.substr(0, record->progId.find('.')) : std::string();
    if (library.empty())
        throw RuntimeError(com::CannotCreateObject, "Can't create the property page " +
                                                        std::string(pageName) +
                                                        ": the control's class is not registered");
    return com::CreateObject(library + "." + std::string(pageName));
}

} // namespace

PropertyDialog::PropertyDialog(std::vector<com::DispatchPtr> selection,
                               std::vector<std::string> pageNames, PageCreator creator)
    : form_(std::make_shared<ui::Form>()),
      tabPages(PlaceOn<TabStrip>(*form_, "tabPages", Margin, Margin, 0, TabHeight)),
      cmdOK(PlaceOn<ui::CommandButton>(*form_, "cmdOK", 0, 0, ButtonWidth, ButtonHeight)),
      cmdCancel(PlaceOn<ui::CommandButton>(*form_, "cmdCancel", 0, 0, ButtonWidth, ButtonHeight)),
      cmdApply(PlaceOn<ui::CommandButton>(*form_, "cmdApply", 0, 0, ButtonWidth, ButtonHeight)),
      selection_(std::move(selection)) {
    if (selection_.empty() || !selection_.front())
        automation::Raise(automation::ErrorNumber::InvalidProcedureCall, "no control selected");
    com::Dispatchable& first = *selection_.front();
    form_->setName("frmPropertyPages");
    // Must come before Layout(), where SizeClientArea() measures the frame.
    form_->setBorderStyle(1);
    form_->setCaption(CaptionOf(first));
    form_->setKeyPreview(true);
    cmdOK.setCaption("OK");
    cmdCancel.setCaption("Cancel");
    cmdApply.setCaption("&Apply");
    MakePages(first, std::move(pageNames), creator);
    Layout();

    tabPages.OnSelect = [this] { ShowPage(tabPages.Current()); };
    cmdOK.OnClick = [this] {
        if (ApplyAll()) form_->Unload();
    };
    cmdCancel.OnClick = [this] { form_->Unload(); };
    cmdApply.OnClick = [this] { ApplyAll(); };
    form_->OnKeyDown = [this](int& KeyCode, int Shift) {
        if (KeyCode == ui::VK_ESCAPE) {
            KeyCode = 0;
            form_->Unload();
        } else if (KeyCode == ui::VK_TAB && (Shift & 2) && PageCount() > 1) {
            // Ctrl+Tab and Ctrl+Shift+Tab move between the tabs.
            KeyCode = 0;
            // Going back adds PageCount() - 1 rather than subtracting 1, so the remainder never
            // turns negative: with 3 pages, from page 0, (0 + 2) % 3 = 2.
            const int step = (Shift & 1) ? PageCount() - 1 : 1;
            tabPages.setCurrent((current_ + step) % PageCount());
        }
    };

    for (auto& slot : pages_) {
        // OnChanged is attached after the selection is handed over, so loading the values does not
        // reach UpdateApply(); ShowPage(0) sets the button's first state.
        slot.host->SetSelectedControls(selection_);
        slot.host->OnChanged = [this] { UpdateApply(); };
    }
    ShowPage(0);
}

// OnChanged is cleared before Close(), so a closing page cannot call back into the dialog being
// destroyed. The page windows then leave the form that Layout() put them on.
PropertyDialog::~PropertyDialog() {
    form_->Unload();
    for (auto& slot : pages_) {
        slot.host->OnChanged = nullptr;
        slot.host->Close();
        form_->RemoveChild(slot.host->Window());
    }
}

// An empty list falls back to the first control's own pages. A standard page wins over a library
// page of the same name; creator, when given, replaces the registry lookup. host points into the
// page that standard or object holds, so the slot must keep that holder as long as host is used.
void PropertyDialog::MakePages(com::Dispatchable& first, std::vector<std::string> names,
                               const PageCreator& creator) {
    if (names.empty())
        if (UserControl* host = HostOf(first)) names = host->PropertyPages();
    if (names.empty())
        automation::Raise(automation::ErrorNumber::InvalidProcedureCall,
                          "the control has no property pages");
    for (const std::string& name : names) {
        Slot slot;
        if ((slot.standard = MakeStandardPage(name))) {
            slot.caption = slot.standard->Caption();
            slot.host = &slot.standard->PropertyPage;
        } else {
            slot.object = creator ? creator(name, first) : CreateFromRegistry(name, first);
            slot.host = slot.object ? HostOfPage(*slot.object) : nullptr;
            if (!slot.host)
                throw RuntimeError(com::CannotCreateObject,
                                   "Can't create the property page " + name);
            slot.caption = name;
        }
        pages_.push_back(std::move(slot));
    }
}

// The width starts at three buttons and two gaps, 3525 twips, so that with narrow pages OK still
// lands exactly on the left margin. A page of 5040 x 3360 gives buttonsTop 450 + 3360 + 120 = 3930
// and Apply at 5160 - 1095 = 4065.
void PropertyDialog::Layout() {
    // The page area takes the largest page; the buttons sit under it at the right.
    double pageWidth = 3 * ButtonWidth + 2 * Margin, pageHeight = 0;
    for (const auto& slot : pages_) {
        pageWidth = std::max<double>(pageWidth, slot.host->WidthTwips());
        pageHeight = std::max<double>(pageHeight, slot.host->HeightTwips());
    }
    const double pageTop = Margin + TabHeight;
    const double buttonsTop = pageTop + pageHeight + Margin;
    SizeClientArea(*form_, 1200, 1200, pageWidth + 2 * Margin, buttonsTop + ButtonHeight + Margin);
    std::vector<std::string> captions;
    for (auto& slot : pages_) {
        captions.push_back(slot.caption);
        form_->AdoptChild(slot.host->WindowPtr());
        slot.host->Window().Move(Margin, pageTop, slot.host->WidthTwips(),
                                 slot.host->HeightTwips());
        slot.host->Window().setVisible(false);
    }
    tabPages.setCaptions(std::move(captions));
    tabPages.Move(Margin, Margin, pageWidth, TabHeight);
    const double right = Margin + pageWidth;
    cmdApply.Move(right - ButtonWidth, buttonsTop);
    cmdCancel.Move(right - 2 * ButtonWidth - Margin, buttonsTop);
    cmdOK.Move(right - 3 * ButtonWidth - 2 * Margin, buttonsTop);
    // The buttons come after the pages' fields in the tab order.
    for (auto* button : {&cmdOK, &cmdCancel, &cmdApply})
        button->setTabIndex(static_cast<int>(form_->Children().size()));
}

void PropertyDialog::Show() {
    form_->Show(ui::vbModal);
}

// When the tab differs, setCurrent() raises OnSelect, which calls back in here with the same
// index. That nested call ends the recursion: current_ is already set, so nothing is hidden, and
// the strip ignores an unchanged index.
void PropertyDialog::ShowPage(int index) {
    if (index < 0 || index >= PageCount()) return;
    if (current_ >= 0 && current_ != index)
        pages_[static_cast<std::size_t>(current_)].host->Window().setVisible(false);
    current_ = index;
    tabPages.setCurrent(index);
    pages_[static_cast<std::size_t>(index)].host->PaintPage();
    UpdateApply();
}

// Follows the page in view only, so it has to run on each page switch; ApplyAll() still covers
// every changed page.
void PropertyDialog::UpdateApply() {
    cmdApply.setEnabled(current_ >= 0 &&
                        pages_[static_cast<std::size_t>(current_)].host->Changed());
}

// Applies in tab order and stops at the first runtime error, with that page brought to the front.
// Pages applied before it stay applied and later ones are not tried; the false result keeps OK
// from closing the form.
bool PropertyDialog::ApplyAll() {
    for (int i = 0; i < PageCount(); ++i) {
        PropertyPage& page = *pages_[static_cast<std::size_t>(i)].host;
        if (!page.Changed()) continue;
        try {
            page.Apply();
        } catch (const RuntimeError& e) {
            ShowPage(i);
            ShowMessage(e);
            return false;
        }
    }
    UpdateApply();
    return true;
}

void PropertyDialog::ShowMessage(const RuntimeError& error) {
    lastMessage_ = RuntimeErrorMessage(error);
    ShowMessageBox(*form_, form_->Caption(), lastMessage_);
}

} // namespace tavelo::platform::control
