/*
 * Lets a Lua test script drive and inspect a form: it injects keys and clicks, moves or pins the
 * clock, reads pixels, saves or replaces the form and counts checks. InstallHelpers puts the
 * functions into the global table, and Lua then calls them with their arguments on its stack and
 * takes the returned int as the number of results. Those that need the session get it from
 * FormSession::Of, so they share its form, event log and check counters. Platform work that may
 * throw runs inside Guarded, which turns a C++ exception into a Lua error.
 */
#include "host/LuaTestHelpers.h"

#include "host/DemoForm.h"
#include "host/FormSession.h"
#include "host/KeySequence.h"
#include "host/LuaValues.h"
#include "host/ServerLibrary.h"

#include "platform/dates/Dates.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"

#include <cstdio>

namespace tavelo::host {

namespace automation = platform::automation;
namespace control = platform::control;
namespace dates = platform::dates;
namespace ui = platform::ui;

namespace {

// The sited control of an object argument; a Lua error when it is none.
control::SitedControl& ControlAt(lua_State* L, int index) {
    CheckedObjectAt(L, index); // refuses destroyed controls
    // luaL_testudata gives null for a foreign type instead of raising, so the check below can
    // report its own error 424. The same error covers an object that has no site and a site that
    // has no host, so callers may use Host() without testing it.
    auto* h = static_cast<HandlePtr*>(luaL_testudata(L, index, "tavelo.Object"));
    if (!h || !*h || !(*h)->site || !(*h)->site->Host())
        RaiseRuntimeError(L, 424, "Object required: a control of the form");
    return *(*h)->site;
}

// The text is parsed before anything is injected, and DoEvents then runs the queued input, so the
// script sees its effects when the call returns.
int Keys(lua_State* L) {
    const char* text = luaL_checkstring(L, 1);
    return Guarded(L, [&] {
        InjectKeyStrokes(ParseKeySequence(text), true);
        ui::DoEvents();
        return 0;
    });
}

// Parsing happens here and not when the modal loop runs, so a sequence the parser rejects is
// reported at the script line that queued it. Unlike Keys it does not call DoEvents.
int Queue(lua_State* L) {
    const char* text = luaL_checkstring(L, 1);
    FormSession& s = FormSession::Of(L);
    return Guarded(L, [&] {
        s.QueueForModalLoop(ParseKeySequence(text));
        return 0;
    });
}

// The optional arguments fall back to the middle of the client area and the left button: a surface
// 101 by 40 pixels is clicked at (50, 20). The point is relative to the control until
// ClientToScreen rewrites it in place, because InjectClick is given screen coordinates.
int Click(lua_State* L) {
    control::SitedControl& c = ControlAt(L, 1);
    const ui::HWND surface = c.Host()->hWnd();
    ui::RECT r{};
    ui::GetClientRect(surface, &r);
    ui::POINT p{static_cast<int>(luaL_optinteger(L, 2, (r.right - r.left) / 2)),
                static_cast<int>(luaL_optinteger(L, 3, (r.bottom - r.top) / 2))};
    const int button = static_cast<int>(luaL_optinteger(L, 4, ui::vbLeftButton));
    return Guarded(L, [&] {
        ui::ClientToScreen(surface, &p);
        ui::InjectClick(button, p.x, p.y);
        ui::DoEvents();
        return 0;
    });
}

// rect(ctl): the control's surface on the screen, in pixels: x, y, width, height.
int Rect(lua_State* L) {
    control::SitedControl& c = ControlAt(L, 1);
    const ui::HWND surface = c.Host()->hWnd();
    ui::RECT r{};
    ui::GetClientRect(surface, &r);
    // The client area's own corner (0, 0), moved to screen coordinates, gives the position; the
    // size comes from the client rectangle and needs no conversion.
    ui::POINT origin{0, 0};
    ui::ClientToScreen(surface, &origin);
    lua_pushinteger(L, origin.x);
    lua_pushinteger(L, origin.y);
    lua_pushinteger(L, r.right - r.left);
    lua_pushinteger(L, r.bottom - r.top);
    return 4;
}

// close(): unloads the form, which ends a run in a real window.
int Close(lua_State* L) {
    FormSession& s = FormSession::Of(L);
    return Guarded(L, [&] {
        s.Form().Form().Unload();
        return 0;
    });
}

// The range is 0 to 86400000 milliseconds, one day, which also keeps the cast to 32 bits from
// losing anything. It is checked before the Guarded body, so a bad argument is reported against
// argument 1.
int Advance(lua_State* L) {
    const lua_Integer ms = luaL_checkinteger(L, 1);
    luaL_argcheck(L, ms >= 0 && ms <= 24 * 3600 * 1000, 1, "milliseconds out of range");
    return Guarded(L, [&] {
        ui::AdvanceClock(static_cast<std::uint32_t>(ms));
        return 0;
    });
}

// UpdateWindows comes before either read, so that the colour is taken from the windows after it
// has run. A userdata first argument selects the form with a control and moves the coordinates to
// arguments 2 and 3; otherwise they are arguments 1 and 2 and count from the screen's corner.
int Pixel(lua_State* L) {
    return Guarded(L, [&] {
        ui::UpdateWindows();
        if (lua_isuserdata(L, 1)) {
            control::SitedControl& c = ControlAt(L, 1);
            lua_pushinteger(L, ui::WindowPixel(c.Host()->hWnd(),
                                               static_cast<int>(luaL_checkinteger(L, 2)),
                                               static_cast<int>(luaL_checkinteger(L, 3))));
        } else {
            lua_pushinteger(L, ui::ScreenPixel(static_cast<int>(luaL_checkinteger(L, 1)),
                                               static_cast<int>(luaL_checkinteger(L, 2))));
        }
        return 1;
    });
}

// The path goes through the session's Resolve before it is used, as in Save; Open hands its path
// to the session as the script wrote it.
int Screenshot(lua_State* L) {
    FormSession& s = FormSession::Of(L);
    const std::string path = s.Resolve(luaL_checkstring(L, 1)).string();
    return Guarded(L, [&] {
        s.SavePng(path);
        return 0;
    });
}

int Save(lua_State* L) {
    FormSession& s = FormSession::Of(L);
    const auto path = s.Resolve(luaL_checkstring(L, 1));
    return Guarded(L, [&] {
        s.Form().SaveFile(path);
        return 0;
    });
}

int Open(lua_State* L) {
    FormSession& s = FormSession::Of(L);
    const std::string path = luaL_checkstring(L, 1);
    return Guarded(L, [&] {
        s.OpenFile(path);
        return 0;
    });
}

int IsCreatable(lua_State* L) {
    lua_pushboolean(L, Creatable(luaL_checkstring(L, 1)));
    return 1;
}

int Demo(lua_State* L) {
    FormSession& s = FormSession::Of(L);
    return Guarded(L, [&] {
        OpenDemo(s);
        return 0;
    });
}

// The result is counted first and the line number is the sum of both counters, so the first check
// prints as 1 and failures take a number too. A failed check does not raise: the condition is
// returned as a boolean and the script goes on.
int Check(lua_State* L) {
    FormSession& s = FormSession::Of(L);
    const bool passed = lua_toboolean(L, 1);
    const char* message = luaL_optstring(L, 2, "check");
    s.CountCheck(passed);
    const int n = s.ChecksPassed() + s.ChecksFailed();
    if (passed) {
        std::printf("ok %d - %s\n", n, message);
    } else {
        // Level 1 is the script function that called check. luaL_where yields text such as
        // "form.lua:12: ", and the loop below strips the trailing colon and blank to leave
        // "form.lua:12". The text is empty when no line is known, hence the test for empty.
        luaL_where(L, 1);
        std::string where = lua_tostring(L, -1);
        lua_pop(L, 1);
        while (!where.empty() && (where.back() == ' ' || where.back() == ':'))
            where.pop_back();
        std::printf("not ok %d - %s (%s)\n", n, message, where.c_str());
    }
    // Flushed after each check, so the lines already printed survive if the process ends abruptly.
    std::fflush(stdout);
    lua_pushboolean(L, passed);
    return 1;
}

// TakeNewEvents hands over what has gathered since the previous call, so a second call straight
// after returns an empty table. Lua arrays start at 1, hence the i + 1.
int Events(lua_State* L) {
    const std::vector<std::string> events = FormSession::Of(L).TakeNewEvents();
    lua_createtable(L, static_cast<int>(events.size()), 0);
    for (std::size_t i = 0; i < events.size(); ++i) {
        lua_pushlstring(L, events[i].data(), events[i].size());
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

// Nil or no argument installs an empty provider. Otherwise the argument may be anything ToVariant
// accepts and ToDate converts, and the lambda keeps a copy of that date, so the time stays fixed
// until the next call.
int Today(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        dates::SetNowProvider({});
        return 0;
    }
    const automation::Variant v = ToVariant(L, 1);
    return Guarded(L, [&] {
        const automation::Date pinned = v.ToDate();
        dates::SetNowProvider([pinned] { return pinned; });
        return 0;
    });
}

// timer(ms, fn): a timer on the form; the returned function stops it.
int StopTimer(lua_State* L) {
    // Upvalue 1 is the userdata that StartTimer filled with a weak pointer. Once the timer is gone
    // lock() gives null and the call does nothing, so a script may keep the stop function longer
    // than the form.
    auto* timer = static_cast<std::weak_ptr<ui::Timer>*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (auto t = timer->lock()) t->setTimerEnabled(false);
    return 0;
}

// Lua frees the userdata's bytes but knows nothing of C++ destructors, so the weak pointer placed
// in them is destroyed by hand here.
int CollectTimer(lua_State* L) {
    static_cast<std::weak_ptr<ui::Timer>*>(lua_touserdata(L, 1))->~weak_ptr();
    return 0;
}

// Arguments are checked before the function is stored, so a refused call leaves no registry entry
// behind.
int StartTimer(lua_State* L) {
    FormSession& s = FormSession::Of(L);
    const lua_Integer ms = luaL_checkinteger(L, 1);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    luaL_argcheck(L, ms >= 1 && ms <= 65535, 1, "interval out of 1..65535");
    lua_pushvalue(L, 2);
    // The registry reference keeps the function from being collected while the timer can still
    // call it. luaL_ref pops the copy pushed above.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return Guarded(L, [&] {
        ui::Timer& timer = s.Form().Form().Add<ui::Timer>();
        LuaScript* script = &s.Script();
        // The handler holds a plain pointer and the reference number, so the script object has to
        // outlive the timer. Handler and interval are set before the timer is enabled.
        timer.OnTimer = [script, ref] { script->CallReference(ref); };
        timer.setInterval(static_cast<long>(ms));
        timer.setTimerEnabled(true);

        // The weak pointer is built in the raw memory before the metatable with __gc is attached,
        // so the collector cannot run CollectTimer on memory that holds no object yet. The closure
        // then takes the userdata off the stack as its upvalue and is the single result.
        void* memory = lua_newuserdatauv(L, sizeof(std::weak_ptr<ui::Timer>), 0);
        new (memory)
            std::weak_ptr<ui::Timer>(std::static_pointer_cast<ui::Timer>(timer.shared_from_this()));
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, CollectTimer);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        lua_pushcclosure(L, StopTimer, 1);
        return 1;
    });
}

} // namespace

void InstallHelpers(lua_State* L) {
    const luaL_Reg helpers[] = {{"keys", Keys},
                                {"queue", Queue},
                                {"click", Click},
                                {"advance", Advance},
                                {"pixel", Pixel},
                                {"screenshot", Screenshot},
                                {"save", Save},
                                {"open", Open},
                                {"check", Check},
                                {"demo", Demo},
                                {"creatable", IsCreatable},
                                {"rect", Rect},
                                {"close", Close},
                                {"events", Events},
                                {"today", Today},
                                {"timer", StartTimer},
                                {nullptr, nullptr}};
    // luaL_setfuncs registers into the table on top of the stack up to the null entry; the pop
    // leaves the stack as it was found.
    lua_pushglobaltable(L);
    luaL_setfuncs(L, helpers, 0);
    lua_pop(L, 1);
}

} // namespace tavelo::host
