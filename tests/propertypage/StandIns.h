#pragma once
// Stand-ins for the controls the General page edits: objects that answer to a library class's
// default interface by the type test and keep every property of it in a table, coercing what
// is written to the declared type as the real members do. They record each property read and
// written, in order, and can be told to fail on one property, as a control's own property
// error would. Each has a host object, so a container finds its page list.
#include "frame/TypeLibrary.h"
#include "platform/automation/RuntimeError.h"
#include "platform/com/Dispatch.h"
#include "platform/control/UserControl.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standin {

namespace com = tavelo::platform::com;
namespace control = tavelo::platform::control;
namespace automation = tavelo::platform::automation;
using automation::Variant;

class Control final : public com::Dispatchable, public control::UserControlEvents {
  public:
    explicit Control(const char* className)
        : class_(&tavelo::frame::ClassInfo(className)), UserControl(*this, nullptr) {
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
                if (!type.IsObject()) values_[m.name] = com::CoerceTo(Variant(0), type);
            }
        }
        UserControl.setPropertyPages(
            {"General", "StandardColor", "StandardFont", "StandardPicture"});
    }
    ~Control() override { UserControl.RunTerminate(); }

    static std::shared_ptr<Control> Make(const char* className) {
        return std::make_shared<Control>(className);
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
        const auto& f = TypeInfo().Funcs()[static_cast<std::size_t>(entry)];
        const com::TypeRef& type = f.params.empty() ? f.result : f.params.back().type;
        values_[m->name] = com::CoerceTo(args[0], type);
        writes.push_back(m->name);
        return Variant();
    }

    // The stored value, and a value set as a program would.
    const Variant& Get(const std::string& name) const { return values_.at(name); }
    void Set(const std::string& name, const Variant& v) {
        Variant arg = v;
        Invoke(IdOfName(name), com::InvokeKind::PropertyPut, std::span<Variant>(&arg, 1));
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

} // namespace standin
