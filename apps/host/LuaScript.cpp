/*
 * Runs script code in one Lua state so that a failure becomes a reported, counted message and a
 * false result. Files, texts, registry references and global functions all end in Protected, which
 * takes the function and its arguments off the stack whether or not the call succeeds.
 */
#include "host/LuaScript.h"

#include "host/LuaValues.h"

#include <cstdio>
#include <stdexcept>

namespace tavelo::host {

namespace {

// The message handler of protected calls: the error's text with a short traceback.
int AddTraceback(lua_State* L) {
    const std::string text = ErrorText(L, 1);
    // Runs before the failed call's stack is unwound, so the traceback can still see it; level 1
    // leaves out this handler.
    luaL_traceback(L, L, text.c_str(), 1);
    return 1;
}

} // namespace

LuaScript::LuaScript() : L_(luaL_newstate()) {
    if (!L_) throw std::runtime_error("cannot create a Lua state");
    luaL_openlibs(L_);
    InstallValues(L_);
}

LuaScript::~LuaScript() {
    // Closing runs __gc on the remaining userdata, so whatever their handles release must still be
    // usable here.
    lua_close(L_);
}

void LuaScript::Report(const std::string& text) {
    ++errors_;
    if (errorSink_)
        errorSink_(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

bool LuaScript::Protected(int nargs, int nresults) {
    // The index of the function. With two arguments on an otherwise empty stack, top is 3 and base
    // 1; the handler goes in at 1 and the function moves to 2.
    const int base = lua_gettop(L_) - nargs;
    lua_pushcfunction(L_, AddTraceback);
    lua_insert(L_, base);
    const int status = lua_pcall(L_, nargs, nresults, base);
    lua_remove(L_, base);
    if (status == LUA_OK) return true;
    Report(ErrorText(L_, -1));
    lua_pop(L_, 1);
    return false;
}

bool LuaScript::RunFile(const std::string& path) {
    // Mode "t" accepts source text only and refuses precompiled chunks.
    if (luaL_loadfilex(L_, path.c_str(), "t") != LUA_OK) {
        Report(ErrorText(L_, -1));
        lua_pop(L_, 1);
        return false;
    }
    return Protected(0, 0);
}

bool LuaScript::RunText(std::string_view text, const std::string& chunkName) {
    // The leading "=" makes Lua show the chunk name as it stands in messages.
    if (luaL_loadbufferx(L_, text.data(), text.size(), ("=" + chunkName).c_str(), "t") != LUA_OK) {
        Report(ErrorText(L_, -1));
        lua_pop(L_, 1);
        return false;
    }
    return Protected(0, 0);
}

bool LuaScript::HasFunction(const char* name) const {
    const bool is = lua_getglobal(L_, name) == LUA_TFUNCTION;
    lua_pop(L_, 1);
    return is;
}

bool LuaScript::CallReference(int reference) {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, reference);
    return Protected(0, 0);
}

namespace {
// Borrows CallGlobal's arguments, which outlive the call because it finishes before CallGlobal
// returns.
struct GlobalCall {
    const char* name;
    const std::function<int(lua_State*)>* push;
    const std::function<void(lua_State*, int, int)>* take;
};

// Runs inside the protected call, so converting the results may raise Lua errors safely.
int CallAndTake(lua_State* L) {
    auto* call = static_cast<GlobalCall*>(lua_touserdata(L, 1));
    // Clears the stack so that the results begin at index 1, the first index handed to take.
    lua_settop(L, 0);
    lua_getglobal(L, call->name);
    const int nargs = (*call->push)(L);
    lua_call(L, nargs, LUA_MULTRET);
    if (*call->take) (*call->take)(L, 1, lua_gettop(L));
    return 0;
}
} // namespace

bool LuaScript::CallGlobal(const char* name, const std::function<int(lua_State*)>& push,
                           const std::function<void(lua_State*, int, int)>& take) {
    if (!HasFunction(name)) return false;
    GlobalCall call{name, &push, &take};
    lua_pushcfunction(L_, CallAndTake);
    lua_pushlightuserdata(L_, &call);
    return Protected(1, 0);
}

} // namespace tavelo::host
