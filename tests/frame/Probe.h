#pragma once
// A minimal object of one of the library's classes, for tests that need an instance but not
// the control behind it: it describes itself by the class's type information, raises the
// class's events and answers every call with Empty.
#include "frame/TypeLibrary.h"

#include "platform/com/Dispatchable.h"
#include "platform/com/Events.h"

#include <string>

namespace tavelo::frame {

class Probe final : public com::Dispatchable {
  public:
    explicit Probe(std::string className) : class_(&frame::ClassInfo(className)) {
        if (const auto* events = class_->DefaultSource()) points_.Add(*events);
    }
    const com::InterfaceInfo& TypeInfo() const override { return *class_->DefaultInterface(); }
    const com::CoClassInfo* ClassInfo() const override { return class_; }
    com::Variant Invoke(com::DispId, com::InvokeKind, std::span<com::Variant>) override {
        return {};
    }
    com::ConnectionPointContainer* ConnectionPoints() override { return &points_; }

  private:
    const com::CoClassInfo* class_;
    com::ConnectionPointContainer points_;
};

} // namespace tavelo::frame
