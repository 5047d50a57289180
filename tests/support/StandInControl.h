#pragma once
// A stand-in for a control that is not at hand: an object that answers to a class's default
// interface by the type test and keeps every property of it in a table, coercing what is
// written to the declared type as real members do. It records each property read and written,
// in order, and can be told to fail on one property, as a control's own property error would.
// It has a host object, so a container finds its page list (by default the library page
// "General" and the three standard pages).
#include "platform/automation/RuntimeError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/StdObjects.h"
#include "platform/control/UserControl.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavelo::testsupport {

namespace com = platform::com;
namespace control = platform::control;
namespace automation = platform::automation;
using automation::Variant;

class StandInControl final : public com::Dispatchable, public control::UserControlEvents {
  public:
    explicit StandInControl(const com::CoClassInfo& cls,
                            std::vector<std::string> pages = {"General", "StandardColor",
                                                              "StandardFont", "StandardPicture"})
        : class_(&cls), UserControl(*this, nullptr) {
        for (const auto& m : TypeInfo().Members()) {
            if (!m.IsProperty() || m.get < 0) continue;
            const auto& type = TypeInfo().Funcs()[static_cast<std::size_t>(m.get)].result;
            switch (type.base) {
            case com::BaseType::Boolean:
                values_[m.name] = Variant(false);
                break;
            case com::BaseType::String:
                values_[m.name] = Variant(std::string());
                break;
            case com::BaseType::Double:
                values_[m.name] = Variant(0.0);
                break;
            default:
                values_[m.name] =
                    type.IsObject() ? com::FontVariant(nullptr) : com::CoerceTo(Variant(0), type);
            }
        }
        UserControl.setPropertyPages(std::move(pages));
    }
    ~StandInControl() override { UserControl.RunTerminate(); }

    template <class... A> static std::shared_ptr<StandInControl> Make(A&&... args) {
        return std::make_shared<StandInControl>(std::forward<A>(args)...);
    }

    const com::InterfaceInfo& TypeInfo() const override { return *class_->DefaultInterface(); }
    const com::CoClassInfo* ClassInfo() const override { return class_; }
    void* QueryInterface(const com::IID& iid) override {
        if (iid == control::IID_UserControlHost) return &UserControl;
        return Dispatchable::QueryInterface(iid);
    }

    Variant Invoke(com::DispId id, com::InvokeKind kind, std::span<Variant> args) override {
        const com::MemberInfo* m = TypeInfo().FindMember(id);
        if (!m || !m->IsProperty()) com::RaiseDispatchError(com::DispatchError::NotSupported);
        if (kind == com::InvokeKind::PropertyGet) {
            reads.push_back(m->name);
            return values_.at(m->name);
        }
        if (args.size() != 1) com::RaiseDispatchError(com::DispatchError::WrongArguments);
        if (m->name == failOn) throw automation::RuntimeError(380, "Invalid property value");
        const int entry = m->put >= 0 ? m->put : m->putRef;
        if (entry < 0) com::RaiseDispatchError(com::DispatchError::ReadOnly, m->name);
        const auto& f = TypeInfo().Funcs()[static_cast<std::size_t>(entry)];
        const com::TypeRef& type = f.params.empty() ? f.result : f.params.back().type;
        values_[m->name] = com::CoerceTo(args[0], type);
        writes.push_back(m->name);
        return Variant();
    }

    // The stored value, and a value set as a program would (not recorded as a write).
    const Variant& Get(const std::string& name) const { return values_.at(name); }
    void Set(const std::string& name, const Variant& v) {
        Variant arg = v;
        const auto* m = TypeInfo().FindMember(name);
        Invoke(m->id, com::InvokeKind::PropertyPut, std::span<Variant>(&arg, 1));
        writes.pop_back();
    }

    std::vector<std::string> reads, writes;
    std::string failOn;

  private:
    const com::CoClassInfo* class_;
    std::map<std::string, Variant> values_;

  public:
    control::UserControl UserControl;
};

} // namespace tavelo::testsupport
