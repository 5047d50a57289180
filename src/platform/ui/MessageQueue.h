#pragma once
// The one user-interface thread's message queue. Input, posted messages, timers and repaints
// all pass through it, one at a time, in order. DoEvents lets the pending messages run; a modal
// loop (a form shown modally) runs the queue until its form unloads or hides, and may nest
// inside any handler. Raw input is routed when it is taken from the queue, so input queued
// behind a key that opens a modal form reaches that form.
//
// Headless, nothing arrives by itself: a modal loop whose queue runs dry asks the idle hook (a
// test or script supplies it) for more input or clock time. With no hook, or a hook that has
// nothing more to give, the loop throws a RuntimeError (5, "modal loop idle ...") rather than
// hang. Messages for destroyed windows are dropped.
#include "platform/ui/Messages.h"

#include <cstddef>
#include <functional>

namespace tavelo::platform::ui {

// Synchronous: calls the window's procedure and returns its result; 0 for unknown windows.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message; FALSE for an unknown window (HWND{} included).
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Runs every message pending now and those they post in turn, then repaints and recomposes.
// Returns the number of messages dispatched. A storm of self-reposting messages is cut off after
// a large bound, so DoEvents always returns.
std::size_t DoEvents();

// Messages waiting (posted and input).
std::size_t PendingMessages() noexcept;

// Takes one message from the queue and dispatches it. False when the queue was empty.
bool DispatchOne();

// The idle hook: called by a headless modal loop when its queue is empty. It returns true when
// it has queued input, advanced the clock or otherwise made progress, false when it has nothing
// more to give (the loop then fails). Returns the previous hook.
using IdleHook = std::function<bool()>;
IdleHook SetIdleHook(IdleHook hook);

// Runs the queue until done() is true (a nested loop: a modal form's Show uses it). Throws as
// described above when the queue runs dry headless and the idle hook gives nothing.
void RunModalLoop(const std::function<bool()>& done);

// Depth of nested modal loops running now (0 outside any).
int ModalDepth() noexcept;

} // namespace tavelo::platform::ui
