#pragma once
// The month calendar a DateBox opens: one borderless popup, created once (CalendarForm) and
// loaded again at every opening. It reads the date, limits and look the DateBox left in the
// shared hand-off variables, draws a header with month and year buttons, the weekday names,
// six weeks of days and today's date, lets the keyboard and the mouse move a cursor and pick
// a day, and hands dates back by setting the caption of CalendarTarget. It closes on a pick,
// on Escape, on a press outside it (it holds the mouse capture) and when another window is
// activated (its window hook). Drawing is retained and always complete: every change of the
// cursor or the shown month clears and redraws the whole popup.
#include "calendar/PopupSurface.h"
#include "platform/automation/Date.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Form.h"

#include <array>
#include <chrono>

namespace tavelo::calendar {

using platform::automation::Date;

class frmMese : public platform::ui::Form {
  public:
    frmMese();
    ~frmMese() override;

    // The grid metrics in the DateBox's font: W the cell width (width of "www"), H the row
    // height (height of "0" plus 2), both rounded half to even. Copies CalendarFont into the
    // popup font first, as every drawing and mouse handler does.
    struct GridMetrics {
        int W = 0;
        int H = 0;
    };
    GridMetrics MeasureGrid();
    // Sizes the window for the font now in CalendarFont (client 7W + 6 by 10H pixels, set in
    // twips at 15 per pixel), so an opener reads the right size before the popup loads.
    void SizeToFont();

    // Brings a date into the limits; the empty date stays empty, and anything before
    // 1 February 100 becomes 1 February 100, so the whole grid stays at or after 1 January 100.
    static Date ClampDate(Date d);
    // Hands d (or "-1/-1/-1" for the empty date) to the DateBox through CalendarTarget, after
    // setting the two Change flags to a and b.
    static void WriteBack(Date d, bool a, bool b);

    // Clears and draws the whole popup, sizes it, then hands the selected date back.
    void DrawMonth();
    // Redraws the header band and the window border; a false flag draws that button pressed
    // (left "+", left "-", right "+", right "-").
    void DrawHeader(bool up1, bool up2, bool up3, bool up4);
    void DrawButtonFrame(int x1, int y1, int x2, int y2, bool raised);

    // The state the user sees.
    int ShownMonth() const noexcept { return m_ShownMonth; }
    int ShownYear() const noexcept { return m_ShownYear; }
    Date SelectedDate() const noexcept { return m_SelectedDate; }
    Date CursorDate() const noexcept { return m_CursorDate; }
    // The date of grid cell number i (1..42, row by row) for the month shown.
    Date CellDate(int i) const noexcept;

    void RaiseLoad() override;
    void RaiseUnload(int& Cancel) override;
    void RaiseKeyDown(int& KeyCode, int Shift) override;
    void RaiseMouseDown(int Button, int Shift, float X, float Y) override;
    void RaiseMouseMove(int Button, int Shift, float X, float Y) override;
    void RaiseMouseUp(int Button, int Shift, float X, float Y) override;

  protected:
    // Every press is a press (quick clicks on a header button each step the month).
    bool WantsDoubleClicks() const noexcept override { return false; }

  private:
    // Measures taken after the popup font is made bold, for the header and its hit boxes.
    struct HeaderMetrics {
        double wPlus = 0, wMinus = 0, wN = 0, wY = 0, hPlus = 0, ha = 0, SW = 0, SH = 0;
    };
    HeaderMetrics MeasureHeader(PopupSurface& surface) const;
    // Which header button a point lies in: 0 none, 1 left "+", 2 left "-", 3 right "+",
    // 4 right "-".
    int HeaderButtonAt(const GridMetrics& m, float X, float Y);
    std::chrono::sys_days FirstCell() const noexcept;
    bool InShownMonth(Date d) const noexcept;
    // The popup's own drawing context, or a measuring context while it has no window.
    platform::gdi::HDC DrawingDC();
    // Client area 7W + 6 by 10H pixels, set in twips.
    void ResizeFor(const GridMetrics& m);
    // Takes the cursor through ClampDate and makes its month the one shown.
    void MoveCursor(Date d);

    int m_ShownMonth = 1;
    int m_ShownYear = 2000;
    Date m_SelectedDate;
    Date m_CursorDate;
    std::array<long, 3> m_InitialParts{-1, -1, -1}; // month, year, day
    PopupFont font_;
    platform::gdi::HDC measuringDC_;
};

// Tells modControls how to make the popup (GetCalendarForm creates it on first use). Runs by
// itself when the module is loaded; calling it again changes nothing.
void RegisterCalendarForm();

} // namespace tavelo::calendar
