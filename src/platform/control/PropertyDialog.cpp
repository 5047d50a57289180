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

// A small modal message with an OK button; Enter, Escape or the button close it.
class MessageForm final : public ui::Form {
  public:
    MessageForm(const std::string& caption, const std::string& text)
        : lblMessage(PlaceLabel(*this, "lblMessage", text, Margin, Margin, 4200, 900)),
          cmdOK(PlaceOn<ui::CommandButton>(*this, "cmdOK", 1800, 1140, ButtonWidth, ButtonHeight)) {
        setCaption(caption);
        setBorderStyle(1);
        setKeyPreview(true);
        cmdOK.setCaption("OK");
        cmdOK.OnClick = [this] { Unload(); };
        OnKeyDown = [this](int& KeyCode, int) {
            if (KeyCode == ui::VK_RETURN || KeyCode == ui::VK_ESCAPE) {
                KeyCode = 0;
                Unload();
            }
        };
    }
    ui::Label& lblMessage;
    ui::CommandButton& cmdOK;
};

// Sizes a form so that its client area is width x height twips.
void SizeClientArea(ui::Form& form, double left, double top, double width, double height) {
    form.Move(left, top, width, height);
    const ui::RECT c = form.ClientRect();
    const double extraX = (form.PixelWidth() - (c.right - c.left)) * ui::TwipsPerPixel;
    const double extraY = (form.PixelHeight() - (c.bottom - c.top)) * ui::TwipsPerPixel;
    form.Move(left, top, width + extraX, height + extraY);
}

std::string CaptionOf(com::Dispatchable& control) {
    if (UserControl* host = HostOf(control)) {
        const std::string& name = host->Extender().Name();
        if (!name.empty()) return name + " Properties";
    }
    return "Properties";
}

// A page class of the control's own library, through the registry.
com::DispatchPtr CreateFromRegistry(std::string_view pageName, com::Dispatchable& control) {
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

PropertyDialog::PropertyDialog(std::vector<com::DispatchPtr> selection, PageCreator creator)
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
    form_->setBorderStyle(1);
    form_->setCaption(CaptionOf(first));
    form_->setKeyPreview(true);
    cmdOK.setCaption("OK");
    cmdCancel.setCaption("Cancel");
    cmdApply.setCaption("&Apply");
    MakePages(first, creator);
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
            const int step = (Shift & 1) ? PageCount() - 1 : 1;
            tabPages.setCurrent((current_ + step) % PageCount());
        }
    };

    for (auto& slot : pages_) {
        slot.host->SetSelectedControls(selection_);
        slot.host->OnChanged = [this] { UpdateApply(); };
    }
    ShowPage(0);
}

PropertyDialog::~PropertyDialog() {
    form_->Unload();
    for (auto& slot : pages_) {
        slot.host->OnChanged = nullptr;
        slot.host->Close();
        form_->RemoveChild(slot.host->Window());
    }
}

void PropertyDialog::MakePages(com::Dispatchable& first, const PageCreator& creator) {
    UserControl* host = HostOf(first);
    if (!host || host->PropertyPages().empty())
        automation::Raise(automation::ErrorNumber::InvalidProcedureCall,
                          "the control has no property pages");
    for (const std::string& name : host->PropertyPages()) {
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

void PropertyDialog::ShowPage(int index) {
    if (index < 0 || index >= PageCount()) return;
    if (current_ >= 0 && current_ != index)
        pages_[static_cast<std::size_t>(current_)].host->Window().setVisible(false);
    current_ = index;
    tabPages.setCurrent(index);
    pages_[static_cast<std::size_t>(index)].host->PaintPage();
    UpdateApply();
}

void PropertyDialog::UpdateApply() {
    cmdApply.setEnabled(current_ >= 0 &&
                        pages_[static_cast<std::size_t>(current_)].host->Changed());
}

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
    lastMessage_ = "Run-time error '" + std::to_string(error.number()) + "':\n\n" + error.what();
    auto message = std::make_shared<MessageForm>(form_->Caption(), lastMessage_);
    SizeClientArea(*message, form_->Left() + 600, form_->Top() + 900, 4440, 1635);
    message->Show(ui::vbModal);
    message->Unload();
}

} // namespace tavelo::platform::control
