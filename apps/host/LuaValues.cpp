/*
 * Carries values between the Lua stack and automation Variants, and builds the Lua error objects
 * that report runtime errors. PushVariant and ToVariant are the two directions; a date travels as
 * a userdata with its own metatable, and Null as one fixed light userdata. InstallValues has to
 * run first on a state, because the other functions look up the metatables and the Null value by
 * name in the registry. Functions called from Lua do their conversions inside Guarded, so a failed
 * one reaches the script through RaiseRuntimeError.
 */
#include "host/LuaValues.h"

#include "host/LuaControls.h"

#include "platform/com/Dispatch.h"
#include "platform/dates/Dates.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavelo::host {

namespace automation = platform::automation;
namespace dates = platform::dates;
using automation::Date;

namespace {

// Registry keys: the first two name metatables, the third holds the Null value.
constexpr const char* DateType = "tavelo.Date";
constexpr const char* ErrorType = "tavelo.Error";
constexpr const char* NullKey = "tavelo.Null";

// Returns null for any other kind of value, so callers can go on to try something else.
Date* TestDate(lua_State* L, int index) {
    return static_cast<Date*>(luaL_testudata(L, index, DateType));
}

// Accepts whatever converts to a date, so a script can order a Date against a serial number or a
// text. The body's result count is of no use here; Guarded serves to turn a failed conversion into
// a Lua error.
Date CheckDate(lua_State* L, int index) {
    if (Date* d = TestDate(L, index)) return *d;
    Date out;
    Guarded(L, [&] {
        out = ToVariant(L, index).ToDate();
        return 0;
    });
    return out;
}

bool IsNull(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TLIGHTUSERDATA) return false;
    lua_getfield(L, LUA_REGISTRYINDEX, NullKey);
    // The lookup has pushed one value, so a relative index now lies one deeper: -1 becomes -2.
    // Positive indexes are unaffected.
    const bool same = lua_rawequal(L, index < 0 ? index - 1 : index, -1);
    lua_pop(L, 1);
    return same;
}

// Date(y, m, d [, h, n, s]) composes with carry; Date(x) converts a serial number or a text
// as CDate does (regional settings).
int NewDate(lua_State* L) {
    return Guarded(L, [&] {
        const int n = lua_gettop(L);
        if (n == 1) {
            PushDate(L, ToVariant(L, 1).ToDate());
            return 1;
        }
        // Any other count is refused with error 450; a date with an hour but no minute and second
        // is not accepted.
        if (n != 3 && n != 6) throw automation::RuntimeError(450, "Date takes 1, 3 or 6 arguments");
        // Each part passes through ToVariant and ToLong, so it may be anything that converts to a
        // Long. With the carry, Date(2023, 13, 1) is 1 January 2024.
        auto part = [&](int i) { return static_cast<int>(ToVariant(L, i).ToLong()); };
        Date day = dates::DateSerial(part(1), part(2), part(3));
        if (n == 6) day = dates::CombineDateTime(day, dates::TimeSerial(part(4), part(5), part(6)));
        PushDate(L, day);
        return 1;
    });
}

// "value" gives the serial as a float, the listed parts are integers, and an unknown key yields
// nil rather than an error, as with a plain table. The date is copied out of the userdata first.
int DateIndex(lua_State* L) {
    const Date d = *static_cast<Date*>(luaL_checkudata(L, 1, DateType));
    const std::string_view key = luaL_checkstring(L, 2);
    return Guarded(L, [&] {
        if (key == "value") {
            lua_pushnumber(L, d.value());
            return 1;
        }
        using Part = int (*)(Date);
        static constexpr std::pair<std::string_view, Part> parts[] = {
            {"year", dates::Year},
            {"month", dates::Month},
            {"day", dates::Day},
            {"hour", dates::Hour},
            {"minute", dates::Minute},
            {"second", dates::Second},
            {"weekday", [](Date x) { return dates::Weekday(x); }},
        };
        for (const auto& [name, fn] : parts)
            if (name == key) {
                lua_pushinteger(L, fn(d));
                return 1;
            }
        lua_pushnil(L);
        return 1;
    });
}

// Goes through Variant's own text conversion, so tostring(d) reads the same as a date turned into
// a String elsewhere.
int DateToString(lua_State* L) {
    const Date d = *static_cast<Date*>(luaL_checkudata(L, 1, DateType));
    return Guarded(L, [&] {
        const std::string text = Variant(d).ToString();
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    });
}

// Dates order on the time axis (before 1899 the fraction counts backwards in the serial).
double TimeAxis(Date d) {
    // The day number is signed but the fraction runs forward within the day. Serial -1.25 becomes
    // -1 + 0.25 = -0.75 and -1.75 becomes -0.25, so 06:00 sorts before 18:00 of the same day.
    // Serials from 0 up come out unchanged.
    const double day = std::trunc(d.value());
    return day + std::fabs(d.value() - day);
}

// Lua calls __eq just when both operands are userdata (or both tables), so comparing a Date with a
// number or text by == is false without reaching this function. The ordering operators below have
// no such limit.
int DateEq(lua_State* L) {
    lua_pushboolean(L, CheckDate(L, 1).value() == CheckDate(L, 2).value());
    return 1;
}
int DateLt(lua_State* L) {
    lua_pushboolean(L, TimeAxis(CheckDate(L, 1)) < TimeAxis(CheckDate(L, 2)));
    return 1;
}
int DateLe(lua_State* L) {
    lua_pushboolean(L, TimeAxis(CheckDate(L, 1)) <= TimeAxis(CheckDate(L, 2)));
    return 1;
}

// Format(value, pattern): dates through the runtime's date patterns.
int FormatValue(lua_State* L) {
    // The pattern is read before the Guarded body; the value is converted inside it, so a text or
    // a serial number works as well as a Date.
    const std::string pattern = luaL_checkstring(L, 2);
    return Guarded(L, [&] {
        const std::string text = dates::Format(ToVariant(L, 1).ToDate(), pattern);
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    });
}

// The text was composed when the error was raised, so nothing is formatted here.
int ErrorToString(lua_State* L) {
    lua_getfield(L, 1, "message");
    return 1;
}

} // namespace

void PushDate(lua_State* L, Date date) {
    // The date lives in the userdata's own memory and its metatable has no __gc, so Date must
    // remain a plain value with nothing to release.
    auto* d = static_cast<Date*>(lua_newuserdatauv(L, sizeof(Date), 0));
    *d = date;
    luaL_setmetatable(L, DateType);
}

void InstallValues(lua_State* L) {
    luaL_newmetatable(L, DateType);
    const luaL_Reg dateMethods[] = {{"__index", DateIndex}, {"__tostring", DateToString},
                                    {"__eq", DateEq},       {"__lt", DateLt},
                                    {"__le", DateLe},       {nullptr, nullptr}};
    luaL_setfuncs(L, dateMethods, 0);
    lua_pop(L, 1);

    luaL_newmetatable(L, ErrorType);
    lua_pushcfunction(L, ErrorToString);
    lua_setfield(L, -2, "__tostring");
    lua_pop(L, 1);

    // The address of this variable is the Null value; its content is never read. The value is
    // pushed twice because storing it in the registry and in the global each take one. The
    // conversions use the registry entry, so they still work if a script assigns to the global.
    static char nullTag;
    lua_pushlightuserdata(L, &nullTag);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, NullKey);
    lua_setglobal(L, "Null");

    lua_register(L, "Date", NewDate);
    lua_register(L, "Format", FormatValue);
}

// Callers count on one pushed value. A type added to the Variant's storage needs a branch here, or
// nothing is pushed and the stack is off by one. The trip is not exact both ways: an Integer comes
// back as a Long, a Single as a Double, and an error value as its bare code.
void PushVariant(lua_State* L, const Variant& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                lua_pushnil(L);
            else if constexpr (std::is_same_v<T, automation::NullValue>)
                lua_getfield(L, LUA_REGISTRYINDEX, NullKey);
            else if constexpr (std::is_same_v<T, bool>)
                lua_pushboolean(L, v);
            else if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>)
                lua_pushinteger(L, v);
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                lua_pushnumber(L, v);
            else if constexpr (std::is_same_v<T, Date>)
                PushDate(L, v);
            else if constexpr (std::is_same_v<T, std::string>)
                lua_pushlstring(L, v.data(), v.size());
            else if constexpr (std::is_same_v<T, automation::ObjectPtr>)
                PushObject(L, platform::com::AsDispatch(value));
            else if constexpr (std::is_same_v<T, automation::ErrorValue>)
                lua_pushinteger(L, v.code);
        },
        value.storage());
}

Variant ToVariant(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE:
        return Variant();
    case LUA_TBOOLEAN:
        return Variant(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
        // Lua's integer and float subtypes decide: 3 becomes a Long and 3.0 a Double. An integer
        // beyond 32 bits also becomes a Double, so 2147483647 is a Long and 2147483648 is not.
        if (lua_isinteger(L, index)) {
            const lua_Integer i = lua_tointeger(L, index);
            if (i >= std::numeric_limits<std::int32_t>::min() &&
                i <= std::numeric_limits<std::int32_t>::max())
                return Variant(static_cast<std::int32_t>(i));
            return Variant(static_cast<double>(i));
        }
        return Variant(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
        std::size_t size = 0;
        const char* s = lua_tolstring(L, index, &size);
        // Built with the length, so text with embedded zero bytes is kept whole.
        return Variant(std::string(s, size));
    }
    case LUA_TLIGHTUSERDATA:
        // Any light userdata other than Null falls through to the type mismatch.
        if (IsNull(L, index)) return Variant::Null();
        break;
    case LUA_TUSERDATA:
        // The date test does not raise, so it goes first; CheckedObjectAt then handles host
        // objects and refuses destroyed ones.
        if (Date* d = TestDate(L, index)) return Variant(*d);
        if (auto object = CheckedObjectAt(L, index)) return Variant(automation::ObjectPtr(object));
        break;
    default:
        break;
    }
    RaiseRuntimeError(L, 13,
                      std::string("Type mismatch: a Lua ") + luaL_typename(L, index) +
                          " has no automation value");
}

// Builds a table instead of a string so that a script catching it with pcall can test the number.
// The position is prefixed to the message, as in "form.lua:12: runtime error 13: Type mismatch";
// with no position known, the message starts at "runtime error".
void RaiseRuntimeError(lua_State* L, int number, const std::string& description) {
    luaL_where(L, 1);
    std::string where = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_createtable(L, 0, 4);
    lua_pushinteger(L, number);
    lua_setfield(L, -2, "number");
    lua_pushlstring(L, description.data(), description.size());
    lua_setfield(L, -2, "description");
    lua_pushlstring(L, where.data(), where.size());
    lua_setfield(L, -2, "where");
    const std::string message =
        where + "runtime error " + std::to_string(number) + ": " + description;
    lua_pushlstring(L, message.data(), message.size());
    lua_setfield(L, -2, "message");
    luaL_setmetatable(L, ErrorType);
    lua_error(L);
    std::terminate(); // lua_error does not return
}

std::string ErrorText(lua_State* L, int index) {
    // luaL_tolstring honours __tostring, so an error object gives its message. It pushes the text,
    // which is copied before the pop because the pointer may not outlive it.
    const char* s = luaL_tolstring(L, index, nullptr);
    std::string text = s ? s : "(error without a message)";
    lua_pop(L, 1);
    return text;
}

} // namespace tavelo::host
