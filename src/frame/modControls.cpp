/*
 * Translates colours and keeps the state of the calendar hand-off: plain variables plus two
 * callbacks held behind accessor functions. Registration only stores a callback; GetCalendarForm
 * and SizeCalendarForm call it later, and do without it while it is empty.
 */
#include "frame/modControls.h"

#include "platform/gdi/SysColors.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"

namespace tavelo::frame::modControls {

namespace {
// Storage that is never destroyed (see the header); still reachable, so no leak is reported.
template <class T> T& Immortal() {
    return *new T();
}

// Built on the first call, so a registration made from another source file's static initialiser
// finds a live object whatever the initialisation order.
CalendarFormFactory& FormFactory() {
    static CalendarFormFactory& factory = Immortal<CalendarFormFactory>();
    return factory;
}

CalendarFormSizer& FormSizer() {
    static CalendarFormSizer& sizer = Immortal<CalendarFormSizer>();
    return sizer;
}
} // namespace

std::int32_t TranslateOleColor(OLE_COLOR colour) noexcept {
    if (!platform::automation::IsSystemColor(colour)) return static_cast<std::int32_t>(colour);
    // The mask strips the high bit to leave the index: 0x80000005 asks for system colour 5.
    return static_cast<std::int32_t>(
        platform::gdi::GetSysColor(static_cast<int>(colour & 0x7FFFFFFFu)));
}

OLE_COLOR CalendarFillColor = 0;
OLE_COLOR CalendarHeadingColor = 0;
OLE_COLOR CalendarDimColor = 0;
OLE_COLOR CalendarForeColor = 0;
OLE_COLOR CalendarBackColor = 0;

// Bound during this file's own dynamic initialisation, so static initialisers elsewhere must not
// rely on it.
std::shared_ptr<platform::gdi::StdFont>& CalendarFont =
    Immortal<std::shared_ptr<platform::gdi::StdFont>>();
Date CalendarMinDate;
Date CalendarMaxDate;
std::weak_ptr<platform::ui::Label> CalendarTarget;
bool RaiseChangeOnPartChange = false;
bool ForceChangeEvent = false;
std::shared_ptr<platform::ui::Form>& CalendarForm = Immortal<std::shared_ptr<platform::ui::Form>>();

bool SetCalendarFormFactory(CalendarFormFactory factory) {
    FormFactory() = std::move(factory);
    return true;
}

std::shared_ptr<platform::ui::Form> GetCalendarForm() {
    // A factory that returns null is tried again on the next call; registering another factory
    // does not replace a form already held.
    if (!CalendarForm && FormFactory()) CalendarForm = FormFactory()();
    return CalendarForm;
}

bool SetCalendarFormSizer(CalendarFormSizer sizer) {
    FormSizer() = std::move(sizer);
    return true;
}

void SizeCalendarForm(platform::ui::Form& form) {
    if (FormSizer()) FormSizer()(form);
}

} // namespace tavelo::frame::modControls
