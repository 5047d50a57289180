/*
 * Opens the popup on malformed, out-of-range and extreme captions, sends it keys and a mouse move,
 * and prints the resulting state and captions for reading rather than comparing them.
 */
#include "PopupFixture.h"
namespace tavelo::calendar::testing {
namespace {
using Probe = PopupFixture;
TEST_F(Probe, OddCaptions) {
    mc::CalendarMinDate = Ymd(100, 1, 1);
    for (const char* c : {"01/01/0100", "", "ab/cd/efgh", "99/99/99999", "00/00/0000", "-1/13/2024", "31/12/9999", "-5/-7/-9", "15/06/1e300"}) {
        SCOPED_TRACE(c);
        Open(c, {[&] {
            std::printf("%s -> shown %d/%d sel %f\n", c, popup->ShownMonth(), popup->ShownYear(), popup->SelectedDate().value());
            ui::InjectKey(ui::VK_PRIOR);
            ui::InjectKey(ui::VK_UP);
            const Metrics m = Measure();
            MoveTo(3 + m.W/2, 3*m.H + 2);

            // Comes last because it ends the modal show and lets Open return.
            ui::InjectKey(ui::VK_ESCAPE);
        }});
        std::printf("  captions:");
        for (auto& s : captions) std::printf(" [%s]", s.c_str());
        std::printf("\n");
    }
}
}
}
