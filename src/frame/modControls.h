#pragma once
// The library's one shared module. It turns OLE colours into plain RGB values for the
// controls that mix or draw colours themselves, and it holds the variables through which a
// DateBox hands its date, limits and look to the calendar popup and gets the picked date
// back. One set of variables serves every DateBox in the process; the popup is modal, so
// only one DateBox uses them at a time. They start as 0, False or no object, and are only
// touched on the user-interface thread.
#include "platform/automation/Date.h"
#include "platform/automation/OleColor.h"
#include "platform/gdi/Font.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tavelo::platform::ui {
class Form;
class Label;
} // namespace tavelo::platform::ui

namespace tavelo::frame::modControls {

using platform::automation::Date;
using platform::automation::OLE_COLOR;

// A colour without the high bit is returned as it is (0x00BBGGRR); one with the high bit
// set gives the system colour whose index is its low 31 bits.
std::int32_t TranslateOleColor(OLE_COLOR colour) noexcept;

// ---- the calendar hand-off ----
extern OLE_COLOR CalendarFillColor;    // fill of the popup's drawn areas
extern OLE_COLOR CalendarHeadingColor; // weekday headings
extern OLE_COLOR CalendarDimColor;     // day numbers drawn dimmed
extern OLE_COLOR CalendarForeColor;    // ordinary day numbers
extern OLE_COLOR CalendarBackColor;    // the popup's background
// Object references never end before the process does: their objects belong to the window
// and drawing layers, which may already be gone while static storage is torn down.
extern std::shared_ptr<platform::gdi::StdFont>& CalendarFont; // the popup copies its attributes
extern Date CalendarMinDate; // earliest date the popup lets the user pick
extern Date CalendarMaxDate; // latest date the popup lets the user pick
// The hidden label of the DateBox that opened the popup: the date travels both ways as its
// caption. Held weakly, so a DateBox that goes away leaves no dangling target.
extern std::weak_ptr<platform::ui::Label> CalendarTarget;
// Raise Change when a date part changes value / on every part update.
extern bool RaiseChangeOnPartChange;
extern bool ForceChangeEvent;
// The one popup form, created on first use and reused (see GetCalendarForm).
extern std::shared_ptr<platform::ui::Form>& CalendarForm;

// The popup says how it is made, so a DateBox can create it without knowing its class.
using CalendarFormFactory = std::function<std::shared_ptr<platform::ui::Form>()>;
// Returns true, so the popup can register from the initialiser of a namespace-scope constant.
bool SetCalendarFormFactory(CalendarFormFactory factory);
// CalendarForm, made through the registered factory the first time it is needed; nullptr
// while no popup has registered.
std::shared_ptr<platform::ui::Form> GetCalendarForm();
// The popup sizes itself for its font when it draws; an opener places it before that, so
// the popup may also say how to size a form for the font now in CalendarFont.
using CalendarFormSizer = std::function<void(platform::ui::Form&)>;
bool SetCalendarFormSizer(CalendarFormSizer sizer);
// Sizes the form for CalendarFont, where the popup has said how; otherwise leaves it as is.
void SizeCalendarForm(platform::ui::Form& form);

} // namespace tavelo::frame::modControls
