#pragma once
// The usual base of a control class: dispatchable through its binding (DispatchObject<T>),
// notified by its host (UserControlEvents), and owning that host as the member
// `UserControl`, so control code reads `UserControl.PropertyChanged("Value")`. The host's
// events go to the class's default source interface; containers find the host through
// QueryInterface(IID_UserControlHost) and the events through ConnectionPoints().
#include "platform/com/Dispatch.h"
#include "platform/control/UserControl.h"

namespace tavelo::platform::control {

template <class T> class ControlObject : public com::DispatchObject<T>, public UserControlEvents {
  public:
    void* QueryInterface(const com::IID& iid) override {
        if (iid == IID_UserControlHost) return &UserControl;
        return com::DispatchObject<T>::QueryInterface(iid);
    }
    com::ConnectionPointContainer* ConnectionPoints() override {
        return &UserControl.ConnectionPoints();
    }

  protected:
    ControlObject() : UserControl(*this, SourceOf()) {}

  public:
    control::UserControl UserControl;

  private:
    static const com::InterfaceInfo* SourceOf() {
        const com::CoClassInfo* cls = T::Binding().Class();
        return cls ? cls->DefaultSource() : nullptr;
    }
};

} // namespace tavelo::platform::control
