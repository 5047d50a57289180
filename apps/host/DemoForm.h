#pragma once
// The demo form: every control class the registry can create, each in a section of its own,
// and nothing about the classes it cannot. DateBoxes with several patterns, an empty nullable
// one and one with limits; CommandBoxes in the five picture positions; ProgressBoxes in the
// three gradient styles, moved by a timer. A log pane shows every event as it is raised.
#include "platform/persist/FormFile.h"

#include <string_view>

namespace tavelo::host {

class FormSession;

struct DemoSections {
    bool dateBox = false, commandBox = false, progressBox = false;
};

// Asks the registry which classes can be created now.
DemoSections AvailableSections();

platform::persist::FormRecord DemoFormRecord(const DemoSections& sections);

// Opens the demo form in the session: the controls, the section captions, the log pane and
// the demo's own script (its handlers).
void OpenDemo(FormSession& session);

// The demo's handlers and its scripted walk-through (the Lua texts under demo/).
std::string_view DemoHandlersScript();
std::string_view DemoWalkThroughScript();

} // namespace tavelo::host
