#pragma once
// Automation values in Lua. Empty is nil, Null the global `Null`, Boolean a boolean, Integer
// and Long integers, Single and Double numbers, String a string, Date a `Date` value (serial
// day count inside, fields year … second, compared and printed as the runtime does), objects
// the host's object userdata. Going the other way a Lua integer is a Long when it fits 32 bits
// and a Double otherwise; what has no automation form (a table, a function) is a type
// mismatch. Runtime errors reach Lua as error objects carrying the number and the text.
#include "platform/automation/RuntimeError.h"
#include "platform/automation/Variant.h"

#include <lua.hpp>

#include <exception>
#include <string>
#include <utility>

namespace tavelo::host {

using platform::automation::Variant;

// The Lua side of values. Install once per state (the Date and Null globals, the metatables).
void InstallValues(lua_State* L);

void PushVariant(lua_State* L, const Variant& value);
// The automation value at a stack index; raises a Lua error 13 for values without one.
Variant ToVariant(lua_State* L, int index);
void PushDate(lua_State* L, platform::automation::Date date);

// Raises a Lua error object { number, description, where } whose text reads
// "<script>:<line>: runtime error <number>: <description>". Never returns.
[[noreturn]] void RaiseRuntimeError(lua_State* L, int number, const std::string& description);
// The text of an error value (an error object's message, or any value as tostring gives it).
std::string ErrorText(lua_State* L, int index);

// The binding boundary: runs `body` (which returns the number of results it pushed) and turns
// every C++ exception into a Lua error — runtime errors with their number, anything else as
// error 5 with its message. The Lua error is raised only after the C++ frames of `body` have
// unwound.
template <class Body> int Guarded(lua_State* L, Body&& body) {
    int number = 0;
    std::string text;
    try {
        return std::forward<Body>(body)();
    } catch (const platform::automation::RuntimeError& e) {
        number = e.number();
        text = e.what();
    } catch (const std::exception& e) {
        number = static_cast<int>(platform::automation::ErrorNumber::InvalidProcedureCall);
        text = e.what();
    }
    RaiseRuntimeError(L, number, text);
}

} // namespace tavelo::host
