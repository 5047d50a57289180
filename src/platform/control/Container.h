#pragma once
// The container side: a form that sites controls. Each sited control gets an extender
// (Name, Left, Top, Width, Height, Visible, TabIndex, TabStop; in the form's scale units,
// twips by default or pixels, while form records keep twips), the form's ambient properties
// (Font, DisplayAsDefault, UserMode, colours), and a sink on its events that forwards them
// to the container's handlers. A control is brought up as a new one (Initialize,
// InitProperties, placed — Resize —, Show) or from a stored record (Initialize,
// ReadProperties, placed, Show); WriteProperties runs whenever the form is saved, Terminate
// when the control is removed or the form unloaded. Design mode and run mode are the ambient
// UserMode; switching it, or moving the default button, tells the controls concerned
// through AmbientChanged. The extender Visible hides a control in run mode only: in design
// mode its window stays shown, so it can still be selected, while Visible (and what is
// saved) keeps the value set. The tab order has no gaps: the extender TabIndex runs 0, 1,
// 2 ... however controls are added, loaded, removed or given a new TabIndex. A control that
// can be a default button (DefaultCancel) is displayed as default while it has the focus,
// the default button while no such control has it. Loading a form file is all or nothing:
// the whole file is read and every control created before the form's present controls are
// replaced; a failure leaves the form as it was.
#include "platform/automation/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/control/UserControl.h"
#include "platform/persist/FormFile.h"
#include "platform/persist/PropertyBag.h"
#include "platform/ui/Form.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::platform::control {

class Container;

// One control on the form.
class SitedControl final : public ControlSite {
  public:
    SitedControl(Container& form, com::DispatchPtr object, std::string progId, std::string name);
    ~SitedControl() override;

    const std::string& Name() const noexcept { return extender_.name; }
    // The element's index when the control belongs to a control array.
    std::optional<std::int32_t> Index() const noexcept { return extender_.index; }
    const std::string& ProgId() const noexcept { return progId_; }
    com::Dispatchable& Object() const noexcept { return *object_; }
    const com::DispatchPtr& ObjectPtr() const noexcept { return object_; }
    UserControl* Host() const noexcept { return host_; }
    const ExtenderValues& ExtenderProperties() const noexcept { return extender_; }

    // Extender properties set by the container (its scale units); moving delivers Resize on
    // a change of size.
    void Move(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    void setVisible(bool visible);
    // Moves the control to that place in the form's tab order (past the end: the last
    // place) and renumbers the others 0, 1, 2 ... without gaps.
    void setTabIndex(std::int32_t index);
    void setTabStop(bool stop);

    // Late-bound access to the control's own properties (through its default interface).
    Variant Get(std::string_view property) { return com::GetProperty(*object_, property); }
    void Set(std::string_view property, const Variant& value) {
        com::SetProperty(*object_, property, value);
    }

    // ControlSite
    void OnPropertyChanged(std::string_view persistedName) override;
    const AmbientValues& Ambient() const override;
    ExtenderValues& Extender() override { return extender_; }
    void OnExtenderChanged() override;
    void OnFocusChanged() override;

  private:
    friend class Container;
    // Whether the control's window is shown: as Visible says in run mode, always in design
    // mode.
    bool Shown() const noexcept;
    Container* form_;
    com::DispatchPtr object_;
    UserControl* host_ = nullptr;
    std::string progId_;
    ExtenderValues extender_;
    AmbientValues ambient_; // the form's ambient values, DisplayAsDefault of this control
    com::ConnectionPoint* point_ = nullptr;
    std::uint32_t cookie_ = 0;
    bool displayAsDefault_ = false;
};

class Container {
  public:
    explicit Container(std::string name = "Form1");
    ~Container(); // unloads: Terminate to every control
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    const std::string& Name() const noexcept { return name_; }
    ui::Form& Form() noexcept { return *form_; }
    std::string Caption() const { return caption_; }
    void setCaption(std::string caption) {
        caption_ = std::move(caption);
        form_->setCaption(caption_);
    }
    // The form's client size in twips.
    void SetSize(std::int32_t widthTwips, std::int32_t heightTwips);
    std::int32_t WidthTwips() const noexcept { return widthTwips_; }
    std::int32_t HeightTwips() const noexcept { return heightTwips_; }

    // ---- ambient properties and modes ----
    const AmbientValues& AmbientProperties() const noexcept { return ambient_; }
    // Replaces the ambient font; every control hears AmbientChanged("Font").
    void SetAmbientFont(const gdi::StdFont& font);
    bool UserMode() const noexcept { return ambient_.userMode; }
    // Design mode (false) or run mode (true); controls hear AmbientChanged("UserMode").
    void SetUserMode(bool runMode);
    // The default button: that control's DisplayAsDefault becomes True (the previous one's
    // False), each told by AmbientChanged("DisplayAsDefault"). nullptr: no default button.
    void SetDefaultButton(SitedControl* control);
    SitedControl* DefaultButton() const noexcept { return default_; }
    // The cancel button: Escape anywhere on the form reaches it as AccessKeyPress(27).
    void SetCancelButton(SitedControl* control);
    SitedControl* CancelButton() const noexcept { return cancel_; }

    // The units of the extender properties and of the form's scale: twips (the default) or
    // pixels. Switching keeps the controls where they are.
    ui::ScaleMode ScaleMode() const noexcept { return form_->ScaleUnits(); }
    void setScaleMode(ui::ScaleMode mode);

    // ---- controls ----
    // A new control by programmatic identifier or "{clsid}" (through the registry), or from
    // an object already made. Name: the extender name (unique on the form; a duplicate is
    // refused with RuntimeError 5). Place and size in the form's scale units; a size left
    // out (DefaultSize) is the class's design size, or 1200 x 375 twips for a class without one.
    static constexpr std::int32_t DefaultSize = -1;
    SitedControl& AddControl(std::string_view progIdOrClsid, std::string name,
                             std::int32_t left = 0, std::int32_t top = 0,
                             std::int32_t width = DefaultSize, std::int32_t height = DefaultSize);
    SitedControl& AddControl(com::DispatchPtr object, std::string progId, std::string name,
                             std::int32_t left = 0, std::int32_t top = 0,
                             std::int32_t width = DefaultSize, std::int32_t height = DefaultSize);
    // An element of the control array `name` (0 to 32767): the elements share the name and
    // the class, each index once; a name of a single control cannot take elements, nor an
    // array's name a single control (RuntimeError 5 either way, the form left as it was).
    SitedControl& AddArrayElement(std::string_view progIdOrClsid, std::string name,
                                  std::int32_t index, std::int32_t left = 0, std::int32_t top = 0,
                                  std::int32_t width = DefaultSize,
                                  std::int32_t height = DefaultSize);
    // A stored control: created, ReadProperties from the record's bag, placed, shown.
    SitedControl& LoadControl(const persist::ControlRecord& record);
    SitedControl& LoadControl(com::DispatchPtr object, const persist::ControlRecord& record);
    // Terminate and remove.
    void RemoveControl(SitedControl& control);
    void Clear();

    std::span<const std::unique_ptr<SitedControl>> Controls() const noexcept { return controls_; }
    SitedControl* Find(std::string_view name) const noexcept; // any ASCII case; first element
    SitedControl* Find(std::string_view name, std::int32_t index) const noexcept;

    // How stored controls are created: the default asks the registry (com::CreateObject).
    using ObjectCreator = std::function<com::DispatchPtr(std::string_view progId)>;
    void SetObjectCreator(ObjectCreator creator) { creator_ = std::move(creator); }

    // ---- the form ----
    // Shows the form window (created on first show) and pumps its first paint.
    void Show();
    void Hide();
    // Every control's WriteProperties into a record of the form.
    persist::FormRecord Save();
    // Replaces the controls with those of the record (all or nothing).
    void Load(const persist::FormRecord& form);
    void SaveFile(const std::filesystem::path& path) { persist::WriteFormFile(path, Save()); }
    void LoadFile(const std::filesystem::path& path) { Load(persist::ReadFormFile(path)); }
    // True after a control reported a property change, until the next Save.
    bool Dirty() const noexcept { return dirty_; }

    // ---- events ----
    // Every event of every control, with its by-reference arguments (changes are read back
    // by the control).
    using EventHandler = std::function<void(SitedControl& control, const com::FuncInfo& event,
                                            std::span<Variant> args)>;
    void OnEvent(EventHandler handler) { eventHandler_ = std::move(handler); }
    using PropertyChangedHandler =
        std::function<void(SitedControl& control, std::string_view name)>;
    void OnPropertyChanged(PropertyChangedHandler handler) { changedHandler_ = std::move(handler); }

  private:
    friend class SitedControl;
    // A control sited and brought up (Initialize, Init/ReadProperties, placed, Show), not
    // yet in the list; on failure it is torn down again and the error propagates.
    std::unique_ptr<SitedControl> BringUp(com::DispatchPtr object, std::string progId,
                                          ExtenderValues placement, persist::PropertyBag* bag);
    void TearDown(SitedControl& control);
    // Terminate and remove; the others close the gap in the tab order when asked.
    void Remove(SitedControl& control, bool closeTabOrder);
    // The controls in tab order (by extender TabIndex, ties in the form's order), without
    // `leaving`.
    std::vector<SitedControl*> TabOrder(const SitedControl* leaving = nullptr) const;
    // Gives the controls the tab indexes 0, 1, 2 ... in the order listed, windows included.
    void Renumber(const std::vector<SitedControl*>& order);
    // The control takes place `index` of the tab order (past the end: the last place).
    void MoveInTabOrder(SitedControl& control, std::int32_t index);
    // A control `name` (element `index`) of class `progId` may join the form.
    void CheckName(std::string_view name, std::optional<std::int32_t> index = std::nullopt,
                   std::string_view progId = {}) const;
    SitedControl& Place(com::DispatchPtr object, std::string progId, std::string name,
                        std::optional<std::int32_t> index, std::int32_t left, std::int32_t top,
                        std::int32_t width, std::int32_t height);
    void DeliverEvent(SitedControl& control, const com::FuncInfo& event, std::span<Variant> args);
    void NotifyAmbient(std::string_view name);
    // Recomputes which control is displayed as default; those whose value changed hear it.
    void UpdateDisplayAsDefault();
    // Twips of a form record and the form's own units, both ways.
    std::int32_t FromTwips(std::int32_t twips) const noexcept;
    std::int32_t ToTwips(std::int32_t units) const noexcept;
    ExtenderValues PlacementOf(const persist::ControlRecord& record) const;

    std::string name_;
    std::string caption_;
    std::shared_ptr<ui::Form> form_;
    std::int32_t widthTwips_ = 4800, heightTwips_ = 3600;
    AmbientValues ambient_;
    SitedControl* default_ = nullptr;
    SitedControl* cancel_ = nullptr;
    std::vector<std::unique_ptr<SitedControl>> controls_;
    ObjectCreator creator_;
    EventHandler eventHandler_;
    PropertyChangedHandler changedHandler_;
    bool dirty_ = false;
};

} // namespace tavelo::platform::control
