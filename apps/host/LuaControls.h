#pragma once
// Automation objects in Lua: full userdata of the metatable "tavelo.Object" holding a handle
// on the object. Reading a field goes through dispatch (a property get, or a bound method for
// `obj:Method(...)`); assigning one is a property let (set for objects), with enumeration
// members accepted by name ("Right Justify"). Controls sited on the form also carry the
// container's extender properties (Name, Left, Top, Width, Height in twips, Visible, TabIndex,
// TabStop). A handle whose control left the form refuses every use with runtime error 91.
#include "platform/com/Dispatch.h"
#include "platform/com/TypeInfo.h"
#include "platform/control/Container.h"

#include <lua.hpp>

#include <memory>
#include <string>

namespace tavelo::host {

struct ObjectHandle {
    platform::com::DispatchPtr object;
    platform::control::SitedControl* site = nullptr; // controls on the form
    std::string name;                                // the control's name, for messages
    std::string className;                           // its interface's name, for messages
    bool alive = true;
};
using HandlePtr = std::shared_ptr<ObjectHandle>;

// Installs the metatable. Enumeration names are resolved in `types` (may be null) and its
// enumerations become global tables (eAlignment["Right Justify"] == 1).
void InstallObjects(lua_State* L, const platform::com::TypeLibrary* types);

void PushHandle(lua_State* L, HandlePtr handle);
// A plain object (a font, say) in a handle of its own; nil for no object.
void PushObject(lua_State* L, platform::com::DispatchPtr object);
// The object of the userdata at `index`; nullptr when it is not an object userdata. Raises a
// Lua error 91 for a destroyed control.
platform::com::DispatchPtr CheckedObjectAt(lua_State* L, int index);

// A handle for every control of the form, set as a global under the control's name.
void PublishControl(lua_State* L, const HandlePtr& handle);

} // namespace tavelo::host
