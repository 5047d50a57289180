#pragma once
// A container for control tests: sites control objects on a form (new, or from a stored
// record), records every event they raise and every property change they report, and
// saves the form and loads it back through the text of a form file, as a container that
// closes and reopens a form would. Objects are made by the factories given by programmatic
// identifier, so no registry is involved.
#include "platform/com/Dispatch.h"
#include "platform/control/Container.h"
#include "platform/persist/FormFile.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavelo::testsupport {

namespace control = tavelo::platform::control;
namespace com = tavelo::platform::com;
namespace persist = tavelo::platform::persist;

class ControlHarness {
  public:
    using Factory = std::function<com::DispatchPtr()>;

    // Resets the window system; `factories` maps programmatic identifiers to makers.
    explicit ControlHarness(std::map<std::string, Factory> factories);
    ~ControlHarness();

    control::Container& Form() noexcept { return *form_; }
    // A new control (Initialize, InitProperties, Resize, Show); positions in twips.
    control::SitedControl& Add(const std::string& progId, const std::string& name, int left = 0,
                               int top = 0, int width = 1200, int height = 375);
    // The C++ object of a sited control.
    template <class T> T& As(control::SitedControl& site) {
        return dynamic_cast<T&>(site.Object());
    }

    // "Name.Event arg1 arg2" for every event, "Name:Property" for every change report.
    const std::vector<std::string>& Events() const noexcept { return events_; }
    const std::vector<std::string>& Changes() const noexcept { return changes_; }
    void ClearRecords() { events_.clear(), changes_.clear(); }
    // Lets a test change by-reference arguments of an event ("Name.Event") before the
    // control reads them back.
    std::function<void(const std::string& event, std::span<com::Variant> args)> OnEvent;

    // Saves the form (WriteProperties of every control) to the text of a form file, then
    // replaces the form with one loaded from that text (ReadProperties); returns the text.
    std::string SaveAndReload();

  private:
    void Wire();

    std::map<std::string, Factory> factories_;
    std::unique_ptr<control::Container> form_;
    std::vector<std::string> events_, changes_;
};

} // namespace tavelo::testsupport
