// What the standard pages share: their host, the properties of a kind in the selection's type
// information, writing into every selected control, and the page names.
#include "platform/control/StandardPages.h"

#include <algorithm>

namespace tavelo::platform::control {

// The host receives a page whose derived part does not exist yet, which works because the host's
// constructor calls no event.
StandardPage::StandardPage() : PropertyPage(*this, Width, Height) {}

StandardPage::~StandardPage() = default;

std::vector<std::string> StandardPage::PropertiesOfType(com::BaseType type) const {
    std::vector<std::string> names;
    com::Dispatchable* c = PropertyPage.FirstSelected();
    if (!c) return names;
    const com::InterfaceInfo& info = c->TypeInfo();
    for (const auto& m : info.Members()) {
        // A negative index means the accessor is absent. A property needs a getter and at least
        // one of the two setters.
        if (m.get < 0 || (m.put < 0 && m.putRef < 0)) continue;
        const com::FuncInfo& get = info.Funcs()[static_cast<std::size_t>(m.get)];
        // A getter with parameters is left out, since the pages read values by name alone.
        if (get.result.base == type && get.params.empty()) names.push_back(m.name);
    }
    return names;
}

void StandardPage::WriteToSelection(const std::string& property, const Variant& value) {
    // Controls lacking the property are skipped. An error ends the loop, leaving earlier controls
    // with the new value.
    for (const com::DispatchPtr& c : PropertyPage.SelectedControls())
        if (c && c->TypeInfo().FindMember(property)) PropertyPage::SetProperty(*c, property, value);
}

void StandardPage::NoteEdited(const std::string& property) {
    // A repeated edit keeps its first place: editing A, B, then A again applies A, then B.
    if (std::find(edited_.begin(), edited_.end(), property) == edited_.end())
        edited_.push_back(property);
}

std::unique_ptr<StandardPage> MakeStandardPage(std::string_view name) {
    // Names are compared exactly, including case.
    if (name == StandardColorPage) return std::make_unique<ColorPropertyPage>();
    if (name == StandardFontPage) return std::make_unique<FontPropertyPage>();
    if (name == StandardPicturePage) return std::make_unique<PicturePropertyPage>();
    return nullptr;
}

} // namespace tavelo::platform::control
