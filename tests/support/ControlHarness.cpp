/*
 * Keeps one form at a time and routes its callbacks into record lists owned by the harness. Wire
 * attaches them to the current container, so each newly made one needs it. The lists survive a
 * reload and keep growing until cleared.
 */
#include "ControlHarness.h"

#include "platform/automation/RuntimeError.h"
#include "platform/com/Registry.h"
#include "platform/ui/WindowSystem.h"

namespace tavelo::testsupport {

ControlHarness::ControlHarness(std::map<std::string, Factory> factories)
    : factories_(std::move(factories)) {
    platform::ui::ResetWindowSystem();
    form_ = std::make_unique<control::Container>("frmHarness");
    Wire();
}

// Members die in reverse order, so the form must go first here; an event raised during its
// teardown would otherwise append to a destroyed vector.
ControlHarness::~ControlHarness() {
    form_.reset();
}

void ControlHarness::Wire() {
    form_->SetObjectCreator([this](std::string_view progId) -> com::DispatchPtr {
        auto it = factories_.find(std::string(progId));
        if (it == factories_.end())
            throw platform::automation::RuntimeError(com::CannotCreateObject,
                                                     "no factory for " + std::string(progId));
        return it->second();
    });
    form_->OnEvent(
        [this](control::SitedControl& c, const com::FuncInfo& e, std::span<com::Variant> args) {
            std::string record = c.Name() + "." + e.name;
            // Runs before the arguments become text, so the record shows whatever values the hook
            // left in them.
            if (OnEvent) OnEvent(record, args);
            for (const auto& a : args)
                record += " " + a.ToString();
            events_.push_back(std::move(record));
        });
    form_->OnPropertyChanged([this](control::SitedControl& c, std::string_view name) {
        changes_.push_back(c.Name() + ":" + std::string(name));
    });
}

control::SitedControl& ControlHarness::Add(const std::string& progId, const std::string& name,
                                           int left, int top, int width, int height) {
    return form_->AddControl(progId, name, left, top, width, height);
}

std::string ControlHarness::SaveAndReload() {
    const std::string text = persist::SerializeForm(form_->Save());
    persist::FormRecord record = persist::ParseForm(text);
    form_.reset();
    platform::ui::ResetWindowSystem();
    form_ = std::make_unique<control::Container>("frmHarness");
    // Must precede Load, which needs the creator to make the stored controls.
    Wire();
    form_->Load(record);
    return text;
}

} // namespace tavelo::testsupport
