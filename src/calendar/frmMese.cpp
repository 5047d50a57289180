#include "calendar/frmMese.h"

#include "calendar/smodHOOK.h"
#include "frame/modControls.h"
#include "platform/automation/Runtime.h"
#include "platform/automation/RuntimeError.h"
#include "platform/dates/Dates.h"
#include "platform/gdi/CodePage.h"
#include "platform/ui/Label.h"

#include <cmath>
#include <string>

namespace tavelo::calendar {

namespace ui = platform::ui;
namespace gdi = platform::gdi;
namespace dates = platform::dates;
namespace mc = frame::modControls;
using platform::automation::Round;
using platform::automation::RuntimeError;
using namespace std::chrono;

namespace {

// The popup's fixed colours (OLE colours; system colours are resolved where they are drawn).
constexpr OLE_COLOR kSelectionBack = 0x8000000Du; // fill of the selected day, cursor outline
constexpr OLE_COLOR kSelectionText = 0x8000000Eu; // number of the selected day
constexpr OLE_COLOR kRed = 0x000000FFu;           // today, "Oggi: "
constexpr OLE_COLOR kButtonShadow = 0x80000010u;
constexpr OLE_COLOR kHighlight3D = 0x80000014u;
constexpr OLE_COLOR kWhite = 0x00FFFFFFu;
constexpr OLE_COLOR kBlack = 0x00000000u;

constexpr int kLeftMargin = 3;
const Date kFirstOfFebruary100 = Date::FromYearMonthDay(year{100} / February / 1);

// Pixel coordinates from the measured (possibly fractional) positions, halves to even.
int Px(double v) {
    return static_cast<int>(Round(v));
}

// round(a) \ b: rounding first, then division truncating toward zero.
int RoundDiv(double a, int b) {
    return Px(a) / b;
}

// Date arithmetic that cannot escape a handler: a step past 31 December 9999 or before
// 1 January 100 lands just beyond that end, where ClampDate brings it back to a limit.
Date StepDate(const char* interval, double number, Date d) {
    try {
        return dates::DateAdd(interval, number, d);
    } catch (const RuntimeError&) {
        return Date(number > 0 ? Date::MaxValue + 1 : Date::MinValue - 1);
    }
}

// The month and year the runtime reads from a date; the calendar day itself for a date the
// runtime refuses (only the grid's days past 9999 come close).
year_month_day MonthAndYearOf(Date d) {
    try {
        return year{dates::Year(d)} / month{static_cast<unsigned>(dates::Month(d))} / 1;
    } catch (const RuntimeError&) {
        return d.YearMonthDay();
    }
}

// The numeric value of a caption part, as a whole number of a sane size.
long PartValue(const std::string& text) {
    double v = 0;
    try {
        v = platform::automation::Val(text);
    } catch (const RuntimeError&) {
        return 0;
    }
    if (!(std::fabs(v) < 1e6)) return 0;
    return static_cast<long>(Round(v));
}

// "00" followed by the number, last two characters ("5" -> "05", "-1" -> "-1").
std::string TwoDigits(long v) {
    const std::string s = "00" + std::to_string(v);
    return s.substr(s.size() - 2);
}

const gdi::StdFont& SharedFont(const gdi::StdFont& fallback) {
    return mc::CalendarFont ? *mc::CalendarFont : fallback;
}

} // namespace

// Registered when this module is loaded (the controls' shared library takes every object);
// a static link that names nothing of the popup calls RegisterCalendarForm instead.
namespace {
const bool kFactoryRegistered = (RegisterCalendarForm(), true);
}

void RegisterCalendarForm() {
    mc::SetCalendarFormFactory(
        []() -> std::shared_ptr<ui::Form> { return std::make_shared<frmMese>(); });
    // The date box places the popup before it loads, so it asks for the size its font gives.
    mc::SetCalendarFormSizer([](ui::Form& form) {
        if (auto* popup = dynamic_cast<frmMese*>(&form)) popup->SizeToFont();
    });
}

frmMese::frmMese() {
    (void)kFactoryRegistered;
    setName("frmMese");
    setBorderStyle(0);
    setScaleMode(ui::ScaleMode::Pixels);
    measuringDC_ = gdi::CreateCompatibleDC(gdi::HDC{});
    SizeToFont();
}

frmMese::~frmMese() {
    if (measuringDC_) gdi::DeleteDC(measuringDC_);
}

gdi::HDC frmMese::DrawingDC() {
    return IsCreated() ? hDC() : measuringDC_;
}

// ---- Limits and the hand-back ---------------------------------------------------------------

Date frmMese::ClampDate(Date d) {
    if (d.IsEmpty()) return d;
    Date result = d;
    if (d < mc::CalendarMinDate)
        result = mc::CalendarMinDate;
    else if (d > mc::CalendarMaxDate)
        result = mc::CalendarMaxDate;
    if (d < kFirstOfFebruary100) result = kFirstOfFebruary100;
    return result;
}

void frmMese::WriteBack(Date d, bool a, bool b) {
    mc::RaiseChangeOnPartChange = a;
    mc::ForceChangeEvent = b;
    auto target = mc::CalendarTarget.lock();
    if (!target) return;
    target->setCaption(d.IsEmpty() ? "-1/-1/-1" : dates::Format(d, "dd/mm/yyyy"));
}

// ---- Metrics --------------------------------------------------------------------------------

frmMese::GridMetrics frmMese::MeasureGrid() {
    font_.CopyFrom(SharedFont(Font()));
    PopupSurface surface(DrawingDC(), font_);
    GridMetrics m;
    m.W = std::max(1, Px(surface.TextWidth("www")));
    m.H = std::max(1, Px(surface.TextHeight("0") + 2));
    return m;
}

void frmMese::SizeToFont() {
    ResizeFor(MeasureGrid());
}

void frmMese::ResizeFor(const GridMetrics& m) {
    const double width = (7.0 * m.W + 6) * ui::TwipsPerPixel;
    const double height = 10.0 * m.H * ui::TwipsPerPixel;
    if (width != Width() || height != Height()) Move(Left(), Top(), width, height);
}

frmMese::HeaderMetrics frmMese::MeasureHeader(PopupSurface& surface) const {
    HeaderMetrics h;
    h.wPlus = surface.TextWidth("+");
    h.wMinus = surface.TextWidth("-");
    h.wN = surface.TextWidth("novembre");
    h.wY = surface.TextWidth("0000");
    h.hPlus = surface.TextHeight("+");
    h.ha = surface.TextHeight("a");
    h.SW = ScaleWidth();
    h.SH = ScaleHeight();
    return h;
}

// ---- The grid -------------------------------------------------------------------------------

sys_days frmMese::FirstCell() const noexcept {
    const sys_days first{year{m_ShownYear} / month{static_cast<unsigned>(m_ShownMonth)} / 1};
    // Monday = 1 .. Sunday = 7; a month starting on Monday shows the whole week before it.
    unsigned F = weekday{first}.iso_encoding();
    if (F == 1) F = 8;
    return first - days{F} + days{1};
}

Date frmMese::CellDate(int i) const noexcept {
    return Date::FromDays(FirstCell() + days{i - 1});
}

bool frmMese::InShownMonth(Date d) const noexcept {
    const year_month_day ymd = d.YearMonthDay();
    return ymd.year() == year{m_ShownYear} &&
           ymd.month() == month{static_cast<unsigned>(m_ShownMonth)};
}

void frmMese::MoveCursor(Date d) {
    m_CursorDate = ClampDate(d);
    const year_month_day ymd = MonthAndYearOf(m_CursorDate);
    m_ShownMonth = static_cast<int>(static_cast<unsigned>(ymd.month()));
    m_ShownYear = static_cast<int>(ymd.year());
}

// ---- Drawing --------------------------------------------------------------------------------

void frmMese::DrawMonth() {
    // The DateBox's font (copied by the measuring) and colours, the metrics and the
    // window size, then a clean surface (resizing remakes it, so the context comes after).
    const GridMetrics m = MeasureGrid();
    if (BackColor() != mc::CalendarBackColor) setBackColor(mc::CalendarBackColor);
    if (ForeColor() != mc::CalendarForeColor) setForeColor(mc::CalendarForeColor);
    ResizeFor(m);
    PopupSurface surface(DrawingDC(), font_);
    surface.Clear(mc::CalendarBackColor);
    const int W = m.W, H = m.H;
    const bool ownBold = font_.Copied().Bold();

    // Weekday names over the first row, then 42 consecutive days.
    const Date today = dates::Today();
    const sys_days first = FirstCell();
    for (int i = 1; i <= 42; ++i) {
        const sys_days day = first + days{i - 1};
        const Date d = Date::FromDays(day);
        const int c = (i - 1) % 7, r = (i - 1) / 7;
        const int x = kLeftMargin + c * W, y = (r + 3) * H;
        if (i <= 7) {
            font_.setBold(ownBold);
            const std::string name = gdi::Utf8ToSystemCodePage(
                dates::WeekdayName(c + 1, true, dates::FirstDayOfWeek::Monday));
            surface.Text(x + RoundDiv(W - surface.TextWidth(name), 2), 2 * H, name,
                         mc::CalendarHeadingColor);
        }
        if (d == m_CursorDate) surface.Box(x + 2, y - 1, x + W - 2, y + H - 1, kSelectionBack);
        OLE_COLOR colour;
        if (d != m_SelectedDate) {
            const bool shown = InShownMonth(d);
            if (shown && d == today) {
                font_.setBold(true);
                colour = kRed;
            } else if (shown && mc::CalendarMinDate <= d && d <= mc::CalendarMaxDate) {
                font_.setBold(ownBold);
                colour = mc::CalendarForeColor;
            } else {
                font_.setBold(ownBold);
                colour = mc::CalendarDimColor;
            }
        } else {
            surface.FillBox(x + 3, y, x + W - 3, y + H - 2, kSelectionBack);
            font_.setBold(true);
            colour = kSelectionText;
        }
        const std::string number = std::to_string(static_cast<unsigned>(year_month_day{day}.day()));
        surface.Text(x + RoundDiv(W - surface.TextWidth(number), 2), y, number, colour);
    }

    // The line under the weekday names.
    surface.Line(kLeftMargin, 3 * H - 1, 7 * W + 3, 3 * H - 1, mc::CalendarForeColor);

    // Today's date at the bottom.
    font_.setBold(true);
    static constexpr std::string_view kToday = "Oggi: ";
    surface.Text(13, 9 * H, kToday, kRed);
    surface.Text(Px(13 + surface.TextWidth(kToday)), 9 * H,
                 dates::Format(dates::Now(), "dd/mm/yyyy"), mc::CalendarForeColor);

    // The header, then the selected date goes back to the DateBox.
    DrawHeader(true, true, true, true);
    WriteBack(m_SelectedDate, true, false);
}

void frmMese::DrawHeader(bool up1, bool up2, bool up3, bool up4) {
    PopupSurface surface(DrawingDC(), font_);
    const HeaderMetrics h = MeasureHeader(surface);
    const OLE_COLOR text = ForeColor();
    const double H = Round(surface.TextHeight("0") + 2);
    surface.FillBox(0, 0, Px(h.SW) - 1, Px(2 * H), mc::CalendarFillColor);

    const double X0 = Round(h.SW / 2 - (h.wPlus + 5 + h.wN + 5 + h.wY + 5 + h.wPlus) / 2 - 2);
    const double Yp = Round(H - h.hPlus + 1);
    const double Ym = H + 1;
    // One pair of buttons: "+" above "-", each in a 3-D frame, shifted when pressed.
    auto pair = [&](double X, bool upPlus, bool upMinus) {
        const int shiftPlus = upPlus ? 0 : 1, shiftMinus = upMinus ? 0 : 1;
        surface.Text(Px(X) + shiftPlus, Px(Yp) + shiftPlus, "+", text);
        const int x1 = Px(X) - Px(h.wPlus) / 2;
        const int x2 = Px(2 * h.wPlus + x1 - 1);
        DrawButtonFrame(x1, Px(Yp), x2, Px(h.ha + Yp - 1), upPlus);
        surface.Text(Px(X) + RoundDiv(h.wPlus - h.wMinus, 2) + shiftMinus, Px(Ym) + shiftMinus, "-",
                     text);
        DrawButtonFrame(x1, Px(Ym), x2, Px(h.ha + Ym - 1), upMinus);
    };
    pair(X0, up1, up2);

    // Month name and year, centred on y = H in slots as wide as "novembre" and "0000".
    const std::string name = gdi::Utf8ToSystemCodePage(dates::MonthName(m_ShownMonth));
    const int yText = Px(H - h.ha / 2);
    surface.Text(Px(h.wPlus + X0 + 5 + RoundDiv(h.wN - surface.TextWidth(name), 2)), yText, name,
                 text);
    surface.Text(Px(h.wPlus + X0 + 5 + h.wN + 5), yText, std::to_string(m_ShownYear), text);

    const double X1 = Round(h.wPlus + X0 + 5 + h.wN + 5 + h.wY + 5 + 2);
    pair(X1, up3, up4);

    // The window border: black outside, white inside along the top and left.
    const int SW = Px(h.SW), SH = Px(h.SH);
    surface.Box(1, 1, SW - 1, SH - 1, kWhite);
    surface.Box(0, 0, SW - 1, SH - 1, kBlack);
}

void frmMese::DrawButtonFrame(int x1, int y1, int x2, int y2, bool raised) {
    PopupSurface surface(DrawingDC(), font_);
    const OLE_COLOR outer = raised ? kButtonShadow : kHighlight3D;
    const OLE_COLOR lit = raised ? kHighlight3D : kButtonShadow;
    surface.Box(x1, y1, x2, y2, outer);
    surface.Line(x1, y1, x1, y2, lit);
    surface.Line(x1, y1, x2, y1, lit);
}

// ---- Interaction ----------------------------------------------------------------------------

void frmMese::RaiseLoad() {
    smodHOOK::HookForm(*this);
    ui::SetCapture(hWnd());

    const auto target = mc::CalendarTarget.lock();
    const std::string c = target ? target->Caption() : std::string("-1/-1/-1");
    using platform::automation::Mid;
    m_InitialParts = {PartValue(Mid(c, 4, 2)), PartValue(Mid(c, 7, 4)), PartValue(Mid(c, 1, 2))};

    const year_month_day now = MonthAndYearOf(dates::Now());
    const Date todayDate = dates::Today();
    const long monthPart =
        m_InitialParts[0] == -1 ? static_cast<unsigned>(now.month()) : m_InitialParts[0];
    const long yearPart =
        m_InitialParts[1] == -1 ? static_cast<int>(now.year()) : m_InitialParts[1];
    const long dayPart = m_InitialParts[2] == -1
                             ? static_cast<unsigned>(todayDate.YearMonthDay().day())
                             : m_InitialParts[2];
    Date opening;
    try {
        opening = dates::DateSerial(static_cast<int>(yearPart), static_cast<int>(monthPart),
                                    static_cast<int>(dayPart));
    } catch (const RuntimeError&) {
        opening = todayDate;
    }
    m_ShownMonth = static_cast<int>(monthPart);
    m_ShownYear = static_cast<int>(yearPart);
    if (m_ShownMonth < 1 || m_ShownMonth > 12 || m_ShownYear < 100 || m_ShownYear > 9999) {
        // Parts the grid cannot show (a month 13, a two-digit year) carry over as the
        // composed date does.
        const year_month_day ymd = MonthAndYearOf(opening);
        m_ShownMonth = static_cast<int>(static_cast<unsigned>(ymd.month()));
        m_ShownYear = static_cast<int>(ymd.year());
    }
    m_SelectedDate = m_CursorDate = ClampDate(opening);
    DrawMonth();
    Form::RaiseLoad();
}

void frmMese::RaiseUnload(int& Cancel) {
    smodHOOK::UnhookForm();
    ui::ReleaseCapture();
    mc::RaiseChangeOnPartChange = true;
    mc::ForceChangeEvent = false;
    Form::RaiseUnload(Cancel);
}

void frmMese::RaiseKeyDown(int& KeyCode, int Shift) {
    Form::RaiseKeyDown(KeyCode, Shift);
    if (!IsLoaded()) return;
    Date n = m_CursorDate;
    switch (KeyCode) {
    case ui::VK_PRIOR:
        n = StepDate("m", -1, n);
        break;
    case ui::VK_UP:
        n = StepDate("d", -7, n);
        break;
    case ui::VK_LEFT:
        n = StepDate("d", -1, n);
        break;
    case ui::VK_RIGHT:
        n = StepDate("d", 1, n);
        break;
    case ui::VK_DOWN:
        n = StepDate("d", 7, n);
        break;
    case ui::VK_NEXT:
        n = StepDate("m", 1, n);
        break;
    case ui::VK_RETURN:
        WriteBack(m_CursorDate, true, false);
        Unload();
        return;
    case ui::VK_ESCAPE: {
        // The caption the popup was opened with, rebuilt from its parts (-1 stays -1).
        mc::RaiseChangeOnPartChange = true;
        mc::ForceChangeEvent = false;
        const std::string caption = TwoDigits(m_InitialParts[2]) + "/" +
                                    TwoDigits(m_InitialParts[0]) + "/" +
                                    std::to_string(m_InitialParts[1]);
        if (auto target = mc::CalendarTarget.lock()) target->setCaption(caption);
        Unload();
        return;
    }
    default:
        break;
    }
    MoveCursor(n);
    DrawMonth();
}

namespace {
struct Cell {
    int column; // 1..7 the day columns, counted from x = 0
    int row;    // 0..5 day rows, 6 the today line, negative the header and weekday rows
};
Cell HitTest(const frmMese::GridMetrics& m, float X, float Y) {
    return Cell{RoundDiv(X, m.W) + 1, RoundDiv(Y, m.H) - 3};
}
bool IsDayCell(Cell c) {
    return c.row >= 0 && c.row <= 5 && c.column >= 1 && c.column <= 7;
}
} // namespace

int frmMese::HeaderButtonAt(const GridMetrics& m, float X, float Y) {
    font_.setBold(true);
    PopupSurface surface(DrawingDC(), font_);
    const HeaderMetrics h = MeasureHeader(surface);
    const double X0h = Round(h.SW / 2 - (h.wPlus + 5 + h.wN + 5 + h.wY + 5 + h.wPlus) / 2);
    const double X1h = Round(h.wPlus + X0h + 5 + h.wN + 5 + h.wY + 5);
    const double H = m.H;
    const bool left = X0h <= X && X <= Round(h.wPlus + X0h);
    const bool right = X1h <= X && X <= Round(h.wPlus + X1h);
    const bool upper = Round(H - h.hPlus + 1) <= Y && Y <= H;
    const bool lower = !upper && H <= Y && Y <= Round(h.hPlus + H);
    if (left) return upper ? 1 : lower ? 2 : 0;
    if (right) return upper ? 3 : lower ? 4 : 0;
    return 0;
}

void frmMese::RaiseMouseDown(int Button, int Shift, float X, float Y) {
    Form::RaiseMouseDown(Button, Shift, X, Y);
    if (!IsLoaded()) return;
    ui::ReleaseCapture();
    if (X < 0 || X > ScaleWidth() || Y < 0 || Y > ScaleHeight()) {
        Unload(); // a press elsewhere on the screen: closed, nothing handed back
        return;
    }
    const GridMetrics m = MeasureGrid();
    if (HitTest(m, X, Y).row < 0) {
        const int button = HeaderButtonAt(m, X, Y);
        if (button != 0) DrawHeader(button != 1, button != 2, button != 3, button != 4);
    }
    ui::SetCapture(hWnd());
}

void frmMese::RaiseMouseMove(int Button, int Shift, float X, float Y) {
    Form::RaiseMouseMove(Button, Shift, X, Y);
    if (!IsLoaded()) return;
    const GridMetrics m = MeasureGrid();
    const Cell cell = HitTest(m, X, Y);
    const Date before = m_CursorDate;
    if (IsDayCell(cell)) {
        const Date d = CellDate(cell.row * 7 + cell.column);
        if (InShownMonth(d)) m_CursorDate = ClampDate(d);
    }
    if (m_CursorDate != before) DrawMonth();
}

void frmMese::RaiseMouseUp(int Button, int Shift, float X, float Y) {
    Form::RaiseMouseUp(Button, Shift, X, Y);
    if (!IsLoaded()) return;
    ui::ReleaseCapture();
    ui::SetCapture(hWnd());
    const GridMetrics m = MeasureGrid();
    const Cell cell = HitTest(m, X, Y);
    if (cell.row == 6) {
        const Date t = dates::Now();
        if (ClampDate(t) == t) {
            WriteBack(t, true, false);
            Unload();
        }
        return;
    }
    if (IsDayCell(cell)) {
        // The grid of December 9999 runs into a year no date reaches: never picked.
        const Date d = CellDate(cell.row * 7 + cell.column);
        if (d.IsValid() && ClampDate(d) == d) {
            WriteBack(d, true, false);
            Unload();
        }
        return;
    }
    if (cell.row >= 0) return;
    Date n = m_CursorDate;
    switch (HeaderButtonAt(m, X, Y)) {
    case 1:
        n = StepDate("m", 1, n);
        break;
    case 2:
        n = StepDate("m", -1, n);
        break;
    case 3:
        n = StepDate("yyyy", 1, n);
        break;
    case 4:
        n = StepDate("yyyy", -1, n);
        break;
    default:
        break;
    }
    if (n != m_CursorDate) {
        MoveCursor(n);
        DrawMonth();
    } else {
        DrawHeader(true, true, true, true);
    }
}

} // namespace tavelo::calendar
