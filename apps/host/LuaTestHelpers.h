#pragma once
// The helpers a script calls besides the controls:
//   keys("12{TAB}05")      types the sequence (see KeySequence.h) and lets it run
//   queue("{RIGHT}{ENTER}") keys for a modal loop opened later (by keys or click): typed
//                          when that loop runs out of input, one queue() call at a time
//   click(ctl, x, y [, button])  clicks at pixel (x, y) of a control (default its middle)
//   advance(ms)            moves the virtual clock, firing timers on the way
//   pixel(x, y) / pixel(ctl, x, y)  RGB (red in the low byte) on the screen / of a control
//   rect(ctl)              the control on the screen: x, y, width, height in pixels
//   close()                unloads the form (a run in a real window then ends)
//   screenshot(path)       the screen as PNG;  save(path)  the form as a form file
//   open(path)             replaces the form by a form file (relative to the script)
//   demo()                 replaces the form by the demo form, with its handlers
//   creatable(progId)      true when the registry leads to a factory for the class
//   check(cond, message)   one line per check, counted for the summary
//   events()               the events raised since the last call, as "Name.Event args"
//   today(date)            pins today and now (nil: the real clock again)
//   timer(ms, fn)          calls fn every ms milliseconds; returns a function that stops it
#include <lua.hpp>

namespace tavelo::host {

void InstallHelpers(lua_State* L);

} // namespace tavelo::host
