#pragma once
// What a container hears from the controls on it, as short texts in order: every event with
// its arguments ("KeyDown 65 0", or "Name.KeyDown 65 0" when the names are kept) and every
// property-change report ("Value"). Header only, so tests that load the library may use it.
#include "platform/com/Dispatch.h"
#include "platform/control/Container.h"

#include <string>
#include <vector>

namespace tavelo::testsupport {

struct ContainerLog {
    std::vector<std::string> events;
    std::vector<std::string> changed;

    void Watch(platform::control::Container& form, bool withNames = false) {
        form.OnEvent([this, withNames](platform::control::SitedControl& c,
                                       const platform::com::FuncInfo& e,
                                       std::span<platform::com::Variant> args) {
            std::string s = withNames ? c.Name() + "." + e.name : e.name;
            for (const auto& a : args)
                s += " " + a.ToString();
            events.push_back(s);
        });
        form.OnPropertyChanged([this](platform::control::SitedControl&, std::string_view name) {
            changed.emplace_back(name);
        });
    }
    void Clear() {
        events.clear();
        changed.clear();
    }
};

} // namespace tavelo::testsupport
