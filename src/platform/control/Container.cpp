/*
 * Hosts controls on a form: it sites them, keeps their placement and tab order, passes ambient
 * values down and events up, and saves or loads the whole as a record. Adding and loading both go
 * through BringUp, which wraps the object in a SitedControl and runs the control's start-up calls
 * in order; Remove and a failed load go through TearDown before the site is destroyed. Placement
 * is held in the form's scale units, while records and the form's own size are in twips. The tab
 * order lives in the extender values and is mirrored to the windows by Renumber.
 */
#include "platform/control/Container.h"

#include "platform/automation/RuntimeError.h"
#include "platform/com/Registry.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

namespace tavelo::platform::control {

using automation::ErrorNumber;
using automation::RuntimeError;

// ---- SitedControl ----

SitedControl::SitedControl(Container& form, com::DispatchPtr object, std::string progId,
                           std::string name)
    : form_(&form), object_(std::move(object)), progId_(std::move(progId)) {
    // The name is stored before SetSite because Ambient() reports it as displayName, and the
    // control can ask for that once it has its site.
    extender_.name = std::move(name);
    host_ = HostOf(*object_);
    if (host_) host_->SetSite(this);
    // Connect to the class's default event interface through its connection point.
    if (com::ConnectionPointContainer* cpc = object_->ConnectionPoints()) {
        const com::CoClassInfo* cls = object_->ClassInfo();
        const com::InterfaceInfo* source = cls ? cls->DefaultSource() : nullptr;
        point_ = source ? cpc->Find(source->Iid()) : nullptr;
        // Without class information, or when the default source has no point here, the first
        // connection point offered is used. With none at all the control is sited but delivers no
        // events.
        if (!point_ && !cpc->All().empty()) point_ = cpc->All().front().get();
        if (point_) {
            // The sink holds a bare this, so a SitedControl must stay at one address, which its
            // unique_ptr ensures, and must unadvise before it goes. Events flow from this moment,
            // even while BringUp runs and before the control is in controls_.
            cookie_ = point_->Advise(std::make_shared<com::FunctionSink>(
                [this](const com::FuncInfo& e, std::span<Variant> args) {
                    form_->DeliverEvent(*this, e, args);
                }));
        }
    }
}

// Ends what the constructor set up: the sink first, since it refers to this object, then the site
// pointer, then the window's place in its parent. RunTerminate is not called here; TearDown must
// have done that beforehand.
SitedControl::~SitedControl() {
    if (point_) point_->Unadvise(cookie_);
    if (host_) {
        host_->SetSite(nullptr);
        auto& window = host_->Window();
        if (window.Parent()) window.Parent()->RemoveChild(window);
    }
}

// Negative sizes are stored as 0, while left and top may be negative.
void SitedControl::Move(std::int32_t left, std::int32_t top, std::int32_t width,
                        std::int32_t height) {
    extender_.left = left;
    extender_.top = top;
    extender_.width = std::max(0, width);
    extender_.height = std::max(0, height);
    OnExtenderChanged();
}

void SitedControl::setVisible(bool visible) {
    extender_.visible = visible;
    OnExtenderChanged();
}

void SitedControl::setTabIndex(std::int32_t index) {
    form_->MoveInTabOrder(*this, index);
}

void SitedControl::setTabStop(bool stop) {
    extender_.tabStop = stop;
    if (host_) host_->Window().setTabStop(stop);
}

void SitedControl::OnPropertyChanged(std::string_view persistedName) {
    form_->dirty_ = true;
    if (form_->changedHandler_) form_->changedHandler_(*this, persistedName);
}

// Rebuilds this site's copy on every call: the container's shared values, overlaid with the two
// that differ by control. The returned reference is to that one copy, so the next call overwrites
// what an earlier caller still holds.
const AmbientValues& SitedControl::Ambient() const {
    auto& self = const_cast<SitedControl&>(*this);
    self.ambient_ = form_->ambient_;
    self.ambient_.displayAsDefault = displayAsDefault_;
    self.ambient_.displayName = extender_.name;
    return ambient_;
}

void SitedControl::OnFocusChanged() {
    form_->UpdateDisplayAsDefault();
}

bool SitedControl::Shown() const noexcept {
    // A designer must still show, and let one select, a control that is hidden at run time.
    return extender_.visible || !form_->UserMode();
}

// Pushes the stored visibility and place to the window. An object that is no UserControl has no
// host, so for it the extender values are merely kept.
void SitedControl::OnExtenderChanged() {
    if (!host_) return;
    host_->Window().setVisible(Shown());
    host_->Place(extender_.left, extender_.top, extender_.width, extender_.height);
}

// ---- Container ----

Container::Container(std::string name)
    : name_(std::move(name)), caption_(name_), form_(std::make_shared<ui::Form>()) {
    form_->setName(name_);
    form_->setCaption(caption_);
    form_->Move(0, 0, widthTwips_, heightTwips_);
}

// The controls go while form_ still exists, because TearDown may reset the form's default and
// cancel buttons and the site's destructor takes the window out of its parent.
Container::~Container() {
    Clear();
    if (form_->IsLoaded()) form_->Unload();
}

// The size is in twips whatever the scale mode, unlike the placement of the controls. Negative
// values become 0.
void Container::SetSize(std::int32_t widthTwips, std::int32_t heightTwips) {
    widthTwips_ = std::max(0, widthTwips);
    heightTwips_ = std::max(0, heightTwips);
    form_->Move(form_->Left(), form_->Top(), widthTwips_, heightTwips_);
}

void Container::NotifyAmbient(std::string_view name) {
    for (auto& c : controls_)
        if (c->host_) c->host_->NotifyAmbientChanged(name);
}

void Container::SetAmbientFont(const gdi::StdFont& font) {
    // A new font object replaces the old one instead of changing it, so a holder of the earlier
    // pointer keeps the font it had.
    ambient_.font = std::make_shared<gdi::StdFont>(font);
    NotifyAmbient("Font");
}

void Container::SetUserMode(bool runMode) {
    if (ambient_.userMode == runMode) return;
    ambient_.userMode = runMode;
    // Shown() depends on the mode, so a control with visible false disappears on entering run mode
    // and returns in design mode. The windows are switched before the controls hear of the change.
    for (auto& c : controls_)
        if (c->host_) c->host_->Window().setVisible(c->Shown());
    NotifyAmbient("UserMode");
}

void Container::SetDefaultButton(SitedControl* control) {
    if (default_ == control) return;
    // default_ is set before UpdateDisplayAsDefault, which compares against it. A control without
    // a host is remembered here, though the form itself then gets no default button.
    default_ = control;
    form_->setDefaultButton(control && control->host_ ? control->host_->WindowPtr()
                                                      : std::shared_ptr<ui::Control>());
    UpdateDisplayAsDefault();
}

void Container::SetCancelButton(SitedControl* control) {
    cancel_ = control;
    form_->setCancelButton(control && control->host_ ? control->host_->WindowPtr()
                                                     : std::shared_ptr<ui::Control>());
}

// Works out which control should look like the default and tells those whose state changes. With
// OK as default button, focus on a Cancel button that can be a default puts OK in off and Cancel
// in on; focus moving to a text box reverses both.
void Container::UpdateDisplayAsDefault() {
    // A focused control that can be a default button shows as default in place of the
    // form's default button.
    SitedControl* focused = nullptr;
    for (const auto& c : controls_)
        if (c->host_ && c->host_->DefaultCancel() && c->host_->Window().HasFocus())
            focused = c.get();
    std::vector<SitedControl*> off, on;
    for (const auto& c : controls_) {
        const bool display = focused ? c.get() == focused : c.get() == default_;
        if (display == c->displayAsDefault_) continue;
        // All flags are set before anyone is notified, so a control that reads Ambient() from its
        // handler sees the final state.
        c->displayAsDefault_ = display;
        (display ? on : off).push_back(c.get());
    }
    // Those losing the look hear it first. A handler may remove controls: each is looked
    // up again before it is told.
    auto tell = [this](SitedControl* c) {
        // The pointer is only compared until a present control matches it, so one removed
        // meanwhile is never dereferenced. The return straight after the call matters too: the
        // handler may have changed controls_, and the loop must not go on.
        for (const auto& present : controls_)
            if (present.get() == c && c->host_) {
                c->host_->NotifyAmbientChanged("DisplayAsDefault");
                return;
            }
    };
    for (SitedControl* c : off)
        tell(c);
    for (SitedControl* c : on)
        tell(c);
}

namespace {
// Places in a form record are twips; a pixel form shows them in pixels (15 twips each).
std::int32_t TwipsTo(ui::ScaleMode mode, std::int32_t twips) noexcept {
    if (mode == ui::ScaleMode::Twips) return twips;
    // Rounds to the nearest pixel, so a round trip can shift a value: 100 twips give 7 pixels,
    // which convert back to 105 twips.
    return static_cast<std::int32_t>(std::nearbyint(twips / 15.0));
}
std::int32_t ToTwipsFrom(ui::ScaleMode mode, std::int32_t units) noexcept {
    if (mode == ui::ScaleMode::Twips) return units;
    // The product is formed in 64 bits and clamped: 200000000 pixels would be 3000000000 twips,
    // and the result is 2147483647 instead of an overflow.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{units} * 15, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}
} // namespace

// Restates the stored placements in the new unit by way of twips: a left of 1200 twips becomes 80
// pixels. The extender values are changed directly, without OnExtenderChanged, so no control is
// placed again or resized.
void Container::setScaleMode(ui::ScaleMode mode) {
    const ui::ScaleMode old = ScaleMode();
    if (mode == old) return;
    form_->setScaleMode(mode); // the windows stay where they are
    for (const auto& c : controls_) {
        auto& e = c->extender_;
        for (std::int32_t* v : {&e.left, &e.top, &e.width, &e.height})
            *v = TwipsTo(mode, ToTwipsFrom(old, *v));
    }
    ambient_.scaleUnits = mode == ui::ScaleMode::Pixels ? "Pixel" : "Twip";
    NotifyAmbient("ScaleUnits");
}

std::int32_t Container::FromTwips(std::int32_t twips) const noexcept {
    return TwipsTo(ScaleMode(), twips);
}

std::int32_t Container::ToTwips(std::int32_t units) const noexcept {
    return ToTwipsFrom(ScaleMode(), units);
}

namespace {
// Why a control `name`/`index` of class `progId` cannot join controls already there (`others`
// gives each one's name, index and class); empty when it can.
template <class Others>
std::string NameClash(std::string_view name, std::optional<std::int32_t> index,
                      std::string_view progId, const Others& others) {
    const std::string shown(name);
    if (name.empty()) return "a control needs a name";
    if (index && (*index < 0 || *index > 32767))
        return "index " + std::to_string(*index) + " of " + shown + " is out of range 0 to 32767";
    for (const auto& [otherName, otherIndex, otherProgId] : others) {
        if (!com::EqualsNoCase(otherName, name)) continue;
        if (!index && !otherIndex) return "a control named " + shown + " exists";
        if (!index) return shown + " is a control array";
        if (!otherIndex) return "a control named " + shown + " exists and is no control array";
        if (*otherIndex == *index)
            return "a control named " + shown + "(" + std::to_string(*index) + ") exists";
        if (!progId.empty() && !com::EqualsNoCase(otherProgId, progId))
            return shown + " is a control array of " + std::string(otherProgId);
    }
    return {};
}

// Holds views, not copies: the strings must outlive the list, as the sited controls do in
// CheckName and the form record does in Load.
struct NameOf {
    std::string_view name;
    std::optional<std::int32_t> index;
    std::string_view progId;
};
} // namespace

void Container::CheckName(std::string_view name, std::optional<std::int32_t> index,
                          std::string_view progId) const {
    std::vector<NameOf> others;
    others.reserve(controls_.size());
    for (const auto& c : controls_)
        others.push_back({c->Name(), c->Index(), c->ProgId()});
    if (std::string why = NameClash(name, index, progId, others); !why.empty())
        throw RuntimeError(ErrorNumber::InvalidProcedureCall, why);
}

// Creates the site and takes the control through its start: adopt the window, Initialize, then
// ReadProperties with a bag or InitProperties without, then tab values, placing and Show. The
// caller adds the result to controls_, so during these calls Find does not yet see the control.
std::unique_ptr<SitedControl> Container::BringUp(com::DispatchPtr object, std::string progId,
                                                 ExtenderValues placement,
                                                 persist::PropertyBag* bag) {
    if (!object) throw RuntimeError(ErrorNumber::InvalidProcedureCall, "no object to site");
    auto site =
        std::make_unique<SitedControl>(*this, std::move(object), std::move(progId), placement.name);
    // Replaces the whole extender, including the index and placement that the constructor was not
    // given.
    site->extender_ = placement;
    if (UserControl* host = site->host_) {
        form_->AdoptChild(host->WindowPtr());
        try {
            host->RunInitialize();
            if (bag)
                host->RunReadProperties(*bag);
            else
                host->RunInitProperties();
            host->Window().setTabStop(placement.tabStop);
            host->Window().setTabIndex(placement.tabIndex);
            site->OnExtenderChanged(); // placed: Resize
            if (site->Shown()) host->RunShow();
        } catch (...) {
            // Terminate runs while the site is still whole; its destructor then disconnects it as
            // the exception leaves. The caller's list has not been touched.
            TearDown(*site);
            throw;
        }
    }
    return site;
}

// Lists the controls by tabIndex, without the one given as leaving, so that a caller can put it
// back at another place.
std::vector<SitedControl*> Container::TabOrder(const SitedControl* leaving) const {
    std::vector<SitedControl*> order;
    order.reserve(controls_.size());
    for (const auto& c : controls_)
        if (c.get() != leaving) order.push_back(c.get());
    // Equal indexes (a hand-edited file) keep the form's order.
    std::stable_sort(order.begin(), order.end(), [](const SitedControl* a, const SitedControl* b) {
        return a->extender_.tabIndex < b->extender_.tabIndex;
    });
    return order;
}

void Container::Renumber(const std::vector<SitedControl*>& order) {
    // Front to back, so each window's own renumbering leaves those before it in place. A
    // window already at its place is left alone: moving one re-sorts all its siblings, and
    // a control added at the end, or a form loaded in order, moves none.
    for (std::size_t i = 0; i < order.size(); ++i) {
        SitedControl& c = *order[i];
        c.extender_.tabIndex = static_cast<std::int32_t>(i);
        if (c.host_ && c.host_->Window().TabIndex() != c.extender_.tabIndex)
            c.host_->Window().setTabIndex(c.extender_.tabIndex);
    }
}

// Takes the control out, inserts it at the index and numbers all from 0. With A, B, C in order,
// moving C to 0 gives C, A, B. A negative index means first and one past the end means last.
void Container::MoveInTabOrder(SitedControl& control, std::int32_t index) {
    std::vector<SitedControl*> order = TabOrder(&control);
    const std::size_t at =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(0, index)), order.size());
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), &control);
    Renumber(order);
}

// The default and cancel references are dropped before Terminate so that neither the container nor
// the form goes on naming a departing control. The site itself is destroyed by the caller
// afterwards.
void Container::TearDown(SitedControl& control) {
    if (default_ == &control) SetDefaultButton(nullptr);
    if (cancel_ == &control) SetCancelButton(nullptr);
    if (control.host_) control.host_->RunTerminate();
}

SitedControl& Container::AddControl(std::string_view progIdOrClsid, std::string name,
                                    std::int32_t left, std::int32_t top, std::int32_t width,
                                    std::int32_t height) {
    // Checked before the object is created, so a refused name creates nothing. Place checks again,
    // since the overload taking a ready object arrives there directly.
    CheckName(name);
    com::DispatchPtr object = creator_ ? creator_(progIdOrClsid) : com::CreateObject(progIdOrClsid);
    return AddControl(std::move(object), std::string(progIdOrClsid), std::move(name), left, top,
                      width, height);
}

SitedControl& Container::AddArrayElement(std::string_view progIdOrClsid, std::string name,
                                         std::int32_t index, std::int32_t left, std::int32_t top,
                                         std::int32_t width, std::int32_t height) {
    CheckName(name, index, progIdOrClsid);
    com::DispatchPtr object = creator_ ? creator_(progIdOrClsid) : com::CreateObject(progIdOrClsid);
    return Place(std::move(object), std::string(progIdOrClsid), std::move(name), index, left, top,
                 width, height);
}

SitedControl& Container::AddControl(com::DispatchPtr object, std::string progId, std::string name,
                                    std::int32_t left, std::int32_t top, std::int32_t width,
                                    std::int32_t height) {
    return Place(std::move(object), std::move(progId), std::move(name), std::nullopt, left, top,
                 width, height);
}

SitedControl& Container::Place(com::DispatchPtr object, std::string progId, std::string name,
                               std::optional<std::int32_t> index, std::int32_t left,
                               std::int32_t top, std::int32_t width, std::int32_t height) {
    CheckName(name, index, progId);
    // Each dimension is defaulted separately, from the control's design size or else 1200 by 375
    // twips, then converted to form units: on a pixel form the fallback is 80 by 25.
    if (width == DefaultSize || height == DefaultSize) {
        const UserControl* host = object ? HostOf(*object) : nullptr;
        const UserControl::DesignSize size =
            host && host->DefaultSize() ? *host->DefaultSize() : UserControl::DesignSize{1200, 375};
        if (width == DefaultSize) width = FromTwips(size.width);
        if (height == DefaultSize) height = FromTwips(size.height);
    }
    ExtenderValues placement;
    placement.name = std::move(name);
    placement.index = index;
    placement.left = left;
    placement.top = top;
    placement.width = width;
    placement.height = height;
    placement.tabIndex = static_cast<std::int32_t>(controls_.size());
    // BringUp finishes before push_back stores anything, so when it throws the container keeps the
    // controls it had.
    controls_.push_back(
        BringUp(std::move(object), std::move(progId), std::move(placement), nullptr));
    // The index is far past the end and is cut to the last place; the call also renumbers the
    // others.
    MoveInTabOrder(*controls_.back(), std::numeric_limits<std::int32_t>::max()); // last
    dirty_ = true;
    return *controls_.back();
}

// Only the four measures are converted; a record keeps them in twips whatever the form's scale
// mode.
ExtenderValues Container::PlacementOf(const persist::ControlRecord& record) const {
    ExtenderValues p;
    p.name = record.name;
    p.index = record.index;
    p.left = FromTwips(record.extender.left);
    p.top = FromTwips(record.extender.top);
    p.width = FromTwips(record.extender.width);
    p.height = FromTwips(record.extender.height);
    p.visible = record.extender.visible;
    p.tabIndex = record.extender.tabIndex;
    p.tabStop = record.extender.tabStop;
    return p;
}

SitedControl& Container::LoadControl(const persist::ControlRecord& record) {
    CheckName(record.name, record.index, record.progId);
    com::DispatchPtr object = creator_ ? creator_(record.progId) : com::CreateObject(record.progId);
    return LoadControl(std::move(object), record);
}

SitedControl& Container::LoadControl(com::DispatchPtr object,
                                     const persist::ControlRecord& record) {
    CheckName(record.name, record.index, record.progId);
    // Reading takes a modifiable bag, so the control is given a copy and the caller's record stays
    // as it was.
    persist::PropertyBag bag = record.properties;
    controls_.push_back(BringUp(std::move(object), record.progId, PlacementOf(record), &bag));
    // It takes its stored place in the tab order; the others make room.
    MoveInTabOrder(*controls_.back(), record.extender.tabIndex);
    return *controls_.back();
}

void Container::RemoveControl(SitedControl& control) {
    Remove(control, true);
}

// Takes the control out of controls_ before tearing it down, so handlers that run meanwhile no
// longer find it. The local pointer keeps it alive until the return, after which the caller's
// reference is dangling. Clear passes false to spare sorting the remaining controls at each
// removal.
void Container::Remove(SitedControl& control, bool closeTabOrder) {
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        if (it->get() != &control) continue;
        std::unique_ptr<SitedControl> gone = std::move(*it);
        controls_.erase(it);
        // The windows close their gap themselves when the control's window leaves the form.
        if (closeTabOrder) {
            std::int32_t next = 0;
            for (SitedControl* c : TabOrder())
                c->extender_.tabIndex = next++;
        }
        TearDown(*gone);
        return;
    }
}

void Container::Clear() {
    // Last sited first, as a form unloads its controls; no order is left to keep.
    while (!controls_.empty())
        Remove(*controls_.back(), false);
}

// For a control array this gives the element that comes first in controls_, not necessarily the
// one with the lowest index.
SitedControl* Container::Find(std::string_view name) const noexcept {
    for (const auto& c : controls_)
        if (com::EqualsNoCase(c->Name(), name)) return c.get();
    return nullptr;
}

// A control without an index never matches, since an empty optional is unequal to any number.
SitedControl* Container::Find(std::string_view name, std::int32_t index) const noexcept {
    for (const auto& c : controls_)
        if (c->Index() == index && com::EqualsNoCase(c->Name(), name)) return c.get();
    return nullptr;
}

void Container::Show() {
    form_->Show(ui::vbModeless);
    ui::UpdateWindows();
}

void Container::Hide() {
    form_->Hide();
}

// Converts placements back to twips and lets each hosted control write its properties into its own
// record. It also clears the dirty mark, so calling it counts as saving.
persist::FormRecord Container::Save() {
    persist::FormRecord form;
    form.name = name_;
    form.caption = caption_;
    form.width = widthTwips_;
    form.height = heightTwips_;
    for (const auto& c : controls_) {
        persist::ControlRecord r;
        r.progId = c->progId_;
        r.name = c->extender_.name;
        r.index = c->extender_.index;
        const auto& e = c->extender_;
        r.extender = {ToTwips(e.left), ToTwips(e.top), ToTwips(e.width), ToTwips(e.height),
                      e.visible,       e.tabIndex,     e.tabStop};
        if (c->host_) c->host_->RunWriteProperties(r.properties);
        form.controls.push_back(std::move(r));
    }
    dirty_ = false;
    return form;
}

void Container::Load(const persist::FormRecord& form) {
    // Bring every control of the record up beside the present ones; only when all came up
    // do they replace the present ones.
    std::vector<std::unique_ptr<SitedControl>> staged;
    // Names already taken, by ASCII lower case: each record is checked against those of its
    // name only.
    std::unordered_map<std::string, std::vector<NameOf>> names;
    try {
        for (const auto& record : form.controls) {
            // The present controls are left out of the check because they are about to be
            // replaced; names must be unique only within the record.
            auto& same = names[com::LowerAscii(record.name)];
            if (std::string why = NameClash(record.name, record.index, record.progId, same);
                !why.empty())
                throw RuntimeError(ErrorNumber::InvalidProcedureCall, form.name + ": " + why);
            same.push_back({record.name, record.index, record.progId});
            com::DispatchPtr object =
                creator_ ? creator_(record.progId) : com::CreateObject(record.progId);
            persist::PropertyBag bag = record.properties;
            staged.push_back(BringUp(std::move(object), record.progId, PlacementOf(record), &bag));
        }
    } catch (...) {
        // Undoes the staged controls from last to first, each terminated before it is destroyed.
        // The present controls, name, caption and size have not been touched at this point.
        while (!staged.empty()) {
            TearDown(*staged.back());
            staged.pop_back();
        }
        throw;
    }
    // Until here old and new windows share the form. Clearing comes before the move so that the
    // old controls are terminated properly, and Renumber has to follow both, when only the new
    // windows remain.
    Clear();
    controls_ = std::move(staged);
    // The stored indexes give the order; whatever gaps or repeats a file holds, the form
    // numbers its controls 0, 1, 2 ...
    Renumber(TabOrder());
    name_ = form.name;
    caption_ = form.caption;
    form_->setName(name_);
    form_->setCaption(caption_);
    SetSize(form.width, form.height);
    // Cleared last, because a control that reports a property change while it is brought up sets
    // the mark through OnPropertyChanged.
    dirty_ = false;
}

// Passes the control's own argument span on, so what the handler writes to an element changes the
// caller's Variant. Without a handler the event is dropped.
void Container::DeliverEvent(SitedControl& control, const com::FuncInfo& event,
                             std::span<Variant> args) {
    if (eventHandler_) eventHandler_(control, event, args);
}

} // namespace tavelo::platform::control
