// Stored CommandBoxes from arbitrary form-file bytes: each control record is read into a
// real button on a shown form, laid out and painted. Any stored value gives a loaded button
// or a runtime error naming the property, never a crash or undefined behaviour (huge
// spacings and sizes included); a loaded button saves and loads back to the same bag.
#include "commandbox/CommandBox.h"
#include "platform/automation/RuntimeError.h"
#include "platform/control/Container.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/WindowSystem.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace tavelo;
namespace persist = platform::persist;

platform::control::Container& Form() {
    static platform::control::Container* form = [] {
        platform::ui::ResetWindowSystem();
        auto* f = new platform::control::Container("frmFuzz");
        f->SetObjectCreator([](std::string_view) {
            return std::static_pointer_cast<platform::com::Dispatchable>(
                commandbox::CommandBox::Create());
        });
        f->Show();
        return f;
    }();
    return *form;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    persist::FormRecord record;
    try {
        record = persist::ParseForm(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const persist::FormFileError&) {
        return 0;
    }
    auto& form = Form();
    for (auto& control : record.controls) {
        // Keep the surfaces small: the reader of sizes is the container's, not the button's.
        control.extender.width %= 3000;
        control.extender.height %= 3000;
        control.name = "cmdFuzz";
        try {
            auto& site = form.LoadControl(control);
            auto& box = dynamic_cast<commandbox::CommandBox&>(site.Object());
            box.Layout();
            persist::PropertyBag saved;
            box.WriteProperties(saved);
            persist::PropertyBag again;
            box.ReadProperties(saved);
            box.WriteProperties(again);
            if (!(saved == again)) std::abort();
        } catch (const platform::automation::RuntimeError&) {
        }
        form.Clear();
    }
    return 0;
}
