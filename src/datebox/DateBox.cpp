/*
 * Edits a date and time as a row of text boxes and labels, one for each piece of a format pattern.
 * The state behind them is m_Parts, six numbers with -1 for empty: SplitDate fills it from a date,
 * SetDatePart changes one part and refreshes the other boxes showing it, and ComputeValue turns it
 * back into a date. Keys run through HandleKey, and leaving a box runs CommitField, which
 * completes or clamps its text. A new pattern must be parsed, measured and given controls before
 * anything is shown or arranged. The calendar hand-off goes through the caption of a label.
 */
#include "datebox/DateBox.h"

#include "datebox/DateBoxHost.h"
#include "frame/modControls.h"
#include "platform/automation/Runtime.h"
#include "platform/automation/RuntimeError.h"
#include "platform/dates/Dates.h"
#include "platform/ui/Form.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tavelo::datebox {

namespace dates = platform::dates;
using automation::RuntimeError;

namespace {

std::int32_t RoundToLong(double x) {
    const double r = automation::Round(x);
    // Written as a negated range test so that NaN, which fails both comparisons, also ends up as 0
    // instead of reaching the cast.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
    return static_cast<std::int32_t>(r);
}

// The numeric value of the leading digits of a field text ("5_" is 5, "_5" is 0).
std::int32_t NumericValue(std::string_view text) {
    // Val stops at the first character that is no part of a number, which is what makes a
    // placeholder end the value.
    const double v = automation::Val(text);
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
    return static_cast<std::int32_t>(v);
}

// What is left tells CommitField how much was typed: nothing for "__", one digit for "5_",
// everything for a full box.
std::string StripPlaceholders(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != '_') s.push_back(c);
    return s;
}

// The text with the character at p replaced (p past the end appends, as overwriting at
// the caret does).
std::string Overwrite(const std::string& text, std::size_t p, char ch) {
    // For "12" and p = 0 with '5' this gives "52"; with p = 2 it gives "125", one character
    // longer.
    std::string s = text.substr(0, std::min(p, text.size()));
    s.push_back(ch);
    if (p + 1 < text.size()) s.append(text, p + 1, std::string::npos);
    return s;
}

// The last `digits` characters of "0000" followed by the number.
std::string PadToDigits(std::int32_t value, std::int32_t digits) {
    // 5 in two digits is "000005" cut to "05", and 100 in four is "0000100" cut to "0100". A
    // number longer than the field loses its front: 2024 in two digits is "24".
    std::string s = "0000" + std::to_string(value);
    const std::size_t n = static_cast<std::size_t>(std::max(digits, 0));
    return n >= s.size() ? s : s.substr(s.size() - n);
}

// Turns the runtime error for an impossible date into an empty result, so that half-typed parts
// can be tried without a handler at each call.
std::optional<Date> ComposeDate(std::int32_t y, std::int32_t m, std::int32_t d) {
    try {
        return dates::DateSerial(y, m, d);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

std::optional<Date> ComposeTime(std::int32_t h, std::int32_t n, std::int32_t s) {
    try {
        return dates::TimeSerial(h, n, s);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// The date at the day of datePart and the time of day of timePart; nullopt past the range.
std::optional<Date> Combine(Date datePart, Date timePart) {
    // The sum can leave the calendar even when both halves are fine, which is why validity is
    // tested on the result.
    const Date d = dates::CombineDateTime(datePart, timePart);
    if (!d.IsValid()) return std::nullopt;
    return d;
}

// Days of a month for the day field's upper limit; a year typed as two digits follows the
// same window as composing a date does.
std::int32_t DaysInMonth(std::int32_t year, std::int32_t month) {
    // An unknown month gets the widest limit. Otherwise the leap rule follows the expanded year:
    // 24 becomes 2024, so February allows 29 days, while 30 becomes 1930 and allows 28.
    if (month < 1 || month > 12) return 31;
    if (year >= 0 && year <= 29)
        year += 2000;
    else if (year >= 30 && year <= 99)
        year += 1900;
    if (year == 9999 && month == 12) return 31;
    const std::chrono::year_month_day_last last{std::chrono::year{year} /
                                                std::chrono::month{static_cast<unsigned>(month)} /
                                                std::chrono::last};
    return static_cast<std::int32_t>(static_cast<unsigned>(last.day()));
}

} // namespace

// Only the address is kept, so the site must outlive the control.
DateBox::DateBox(DateBoxSite& site) : site_(&site) {}

// ---------------------------------------------------------------------------------------
// Date model

void DateBox::SplitDate(Date d) {
    // Emptied first, so an empty date simply returns with all parts at -1.
    m_Parts.fill(-1);
    if (d.IsEmpty()) return;
    try {
        // A day number of 0 means a time without a date. The date parts then stay empty instead of
        // showing the calendar's day zero.
        const bool timeOnly = d.DayNumber() == 0.0;
        const std::array<std::int32_t, DatePartCount> parts{timeOnly ? -1 : dates::Year(d),
                                                            timeOnly ? -1 : dates::Month(d),
                                                            timeOnly ? -1 : dates::Day(d),
                                                            dates::Hour(d),
                                                            dates::Minute(d),
                                                            dates::Second(d)};
        // Assigned in one go after all six calls succeeded, so a failure never leaves parts from
        // two dates.
        m_Parts = parts;
    } catch (const RuntimeError&) {
        // A date outside the calendar has no parts to show: the control stays empty.
        m_Parts.fill(-1);
    }
}

std::optional<Date> DateBox::BuildDate() const {
    // 2000-08 is a leap year and a 31-day month, so any day that can be typed can be shown.
    static constexpr std::int32_t defaults[DatePartCount] = {2000, 8, 1, 0, 0, 0};
    // A date for display and stepping only: gaps are filled with defaults, so a lone month 2
    // becomes 1 February 2000. ComputeValue is the one that reports gaps as missing.
    std::int32_t p[DatePartCount];
    for (int k = 0; k < DatePartCount; ++k)
        p[k] = m_Parts[k] == -1 ? defaults[k] : m_Parts[k];
    const auto day = ComposeDate(p[Year], p[Month], p[Day]);
    const auto time = ComposeTime(p[Hour], p[Minute], p[Second]);
    if (!day || !time) return std::nullopt;
    return Combine(*day, *time);
}

Date DateBox::ComputeValue() const {
    // Parts with no field in the pattern keep their minimum and do not block the value; a part
    // that has a field but is empty does, through its -1.
    std::int32_t t[DatePartCount];
    for (int k = 0; k < DatePartCount; ++k)
        t[k] = PartRanges[k].Min;
    int boxes = 0;
    int timeCount = 0;
    for (const FieldInfo& r : m_Fields) {
        if (r.IsLiteral) continue;
        ++boxes;
        t[r.Part] = m_Parts[r.Part];
        if (IsTimePart(r.Part)) ++timeCount;
    }
    // The two halves are judged separately: an unfinished time still leaves the date as the value,
    // and the reverse. A date that cannot be composed counts as empty.
    Date datePart{};
    if (boxes - timeCount > 0 && t[Year] != -1 && t[Month] != -1 && t[Day] != -1)
        datePart = ComposeDate(t[Year], t[Month], t[Day]).value_or(Date{});
    Date timePart{};
    if (timeCount > 0 && t[Hour] != -1 && t[Minute] != -1 && t[Second] != -1)
        timePart = ComposeTime(t[Hour], t[Minute], t[Second]).value_or(Date{});
    if (datePart.IsEmpty()) return timePart;
    if (timePart.IsEmpty()) return datePart;
    // If the halves cannot be joined the date survives without its time.
    return Combine(datePart, timePart).value_or(datePart);
}

std::string DateBox::FormatOrEmpty(Date d, const std::string& format) const {
    // A pattern or date the formatter refuses gives a blank text, so one bad field cannot stop the
    // refresh of the others.
    try {
        return dates::Format(d, format);
    } catch (const RuntimeError&) {
        return {};
    }
}

void DateBox::SetDatePart(std::int32_t part, std::int32_t value, int skip) {
    if (part < 0 || part >= DatePartCount) return;
    // Year, month and day have no zero, so a typed "0_" counts as empty. For hours, minutes and
    // seconds 0 is a real value.
    if ((part == Year || part == Month || part == Day) && value == 0) value = -1;
    const std::int32_t old = m_Parts[part];
    m_Parts[part] = value;

    const std::int32_t w = UnderscoreWidth();
    std::optional<Date> shown;
    bool built = false;
    for (const FieldInfo& r : m_Fields) {
        // The box named by skip is being edited and keeps its own text, or "5_" would turn into
        // "05" under the caret. Callers pass -1 to refresh every box of the part, as no box has
        // that number.
        if (r.IsLiteral || r.Part != part || r.Control == skip || r.Control < 1) continue;
        if (value == -1) {
            ShowPlaceholder(r.Control, w);
            continue;
        }
        // Built at most once, and only when another box shows this part.
        if (!built) {
            shown = BuildDate();
            built = true;
        }
        // Parts typed so far that no date can hold leave the other views of the part blank.
        if (shown)
            site_->SetText(r.Control, FormatOrEmpty(*shown, r.Format));
        else
            ShowPlaceholder(r.Control, w);
    }

    // Raised after the loop because a handler may replace m_Fields. At most one event results: a
    // real change with the first flag on, or any call at all with ForceChangeEvent on.
    if (old != value && frame::modControls::RaiseChangeOnPartChange)
        RaiseChange();
    else if (frame::modControls::ForceChangeEvent)
        RaiseChange();
}

void DateBox::ShowDate(Date d) {
    // Keys are ignored while the boxes are half rewritten; txtData_KeyDown tests this flag.
    m_Ready = false;
    const std::int32_t w = UnderscoreWidth();
    const bool timeOnly = !d.IsEmpty() && d.DayNumber() == 0.0;
    for (const FieldInfo& r : m_Fields) {
        if (r.IsLiteral || r.Control < 1) continue;
        // For a time without a date only these three formats have something to show; the other
        // boxes get placeholders.
        const bool timeField = r.Format == "hh" || r.Format == "nn" || r.Format == "ss";
        if (d.IsEmpty() || (timeOnly && !timeField) || !d.IsValid())
            ShowPlaceholder(r.Control, w);
        else
            site_->SetText(r.Control, FormatOrEmpty(d, r.Format));
    }
    m_Ready = true;
}

void DateBox::ShowPlaceholder(int box, std::int32_t w) {
    const FieldInfo& r = RecordOfBox(box);
    // A numeric field gets one underscore per digit. A field of names has no digit count and is
    // filled by width: 40 wide with an underscore of 8 gives five.
    std::int32_t n = 0;
    if (r.Digits >= 1)
        n = r.Digits;
    else if (w > 0 && r.Width > 0)
        n = r.Width / w; // a font that measures "_" as 0 gets no underscores, not a crash
    site_->SetText(box, std::string(static_cast<std::size_t>(std::max(n, 0)), '_'));
}

void DateBox::ValidateLimits() {
    const Date lowest =
        ComposeDate(PartRanges[Year].Min, PartRanges[Month].Min, PartRanges[Day].Min)
            .value_or(Date{DefaultMinDate});
    const Date highest =
        ComposeDate(PartRanges[Year].Max, PartRanges[Month].Max, PartRanges[Day].Max)
            .value_or(Date{DefaultMaxDate});
    // NaN compares false with everything, so it needs its own test or it would pass as a limit and
    // then admit no value at all.
    if (m_MinDate < lowest || std::isnan(m_MinDate.value())) {
        m_MinDate = lowest;
        site_->PropertyChanged("MinDate");
    }
    if (m_MaxDate > highest || std::isnan(m_MaxDate.value())) {
        m_MaxDate = highest;
        site_->PropertyChanged("MaxDate");
    }
    // Checked after both limits are inside the calendar. When they cross, the minimum stands and
    // the maximum is raised to it, leaving a single allowed date.
    if (m_MaxDate < m_MinDate) {
        m_MaxDate = m_MinDate;
        site_->PropertyChanged("MaxDate");
    }
    // An existing value is pulled to the nearer limit, and boxes and parts are rewritten only if
    // it moved. An empty value is left alone, as the limits do not apply to it.
    if (!m_Value.IsEmpty()) {
        const Date before = m_Value;
        if (m_MinDate > m_Value || std::isnan(m_Value.value())) m_Value = m_MinDate;
        if (m_MaxDate < m_Value) m_Value = m_MaxDate;
        if (m_Value.value() != before.value() || std::isnan(before.value())) {
            SplitDate(m_Value);
            ShowDate(m_Value);
            site_->PropertyChanged("Value");
        }
    }
}

void DateBox::ApplyDateFormat() {
    // The order matters: measuring fills Width, creating fills Control, and sizing and showing
    // need both. ArrangeControls is left to the callers, since positions also depend on the
    // surface and the button.
    m_Fields = ParseFormatChecked(m_DateFormat);
    MeasureFields();
    CreateFieldControls();
    SizeFieldControls();
    ShowDate(m_Value);
}

// ---------------------------------------------------------------------------------------
// Properties

void DateBox::InitProperties() {
    // The empty value and its parts come first because ApplyDateFormat, at the end, shows m_Value
    // through the new boxes.
    m_Value = Date{};
    SplitDate(m_Value);
    m_DateFormat = DefaultDateFormat;
    m_MinDate = Date{DefaultMinDate};
    m_MaxDate = Date{DefaultMaxDate};
    m_SmallChange = 1;
    m_LargeChange = 10;
    m_Nullable = true;
    m_Alignment = 0;
    m_CalendarButton = true;
    // A new control raises part changes while the user types, as a loaded one does.
    frame::modControls::RaiseChangeOnPartChange = true;
    frame::modControls::ForceChangeEvent = false;
    // From here on UserControl_Resize may arrange the controls; before this it returns at once.
    m_PropertiesLoaded = true;
    ApplyDateFormat();
}

Date DateBox::Value() {
    // m_Value falls behind while the user types, since keys change only m_Parts. Each read
    // therefore brings it up to date first.
    m_Value = ComputeValue();
    return m_Value;
}

void DateBox::setValue(Date d) {
    if (d.IsEmpty() && !m_Nullable) return;
    // A date outside the limits is dropped without an error or event. The negated form also drops
    // NaN, which fails both comparisons.
    if (!d.IsEmpty() && !(m_MinDate <= d && d <= m_MaxDate)) return;
    m_Value = d;
    // Parts before boxes, and the event last, so that a handler reading Value already gets the new
    // date.
    SplitDate(d);
    ShowDate(d);
    site_->PropertyChanged("Value");
    RaiseChange();
}

Variant DateBox::ValueDB() {
    m_Value = ComputeValue();
    // An empty date is handed out as Null, the form a database field uses for a missing value.
    if (m_Value.IsEmpty()) return Variant::Null();
    return Variant(m_Value);
}

void DateBox::setValueDB(const Variant& v) {
    Date d{};
    // Null, text that is no date and a failed conversion all end as an empty date, which setValue
    // ignores when the control is not nullable.
    if (!v.IsNull() && automation::IsDate(v)) {
        try {
            d = automation::CDate(v);
        } catch (const RuntimeError&) {
            d = Date{};
        }
    }
    setValue(d);
}

void DateBox::setNullable(bool b) {
    m_Nullable = b;
    // An empty value is not allowed any more, so today takes its place.
    if (m_Value.IsEmpty() && !b) {
        m_Value = dates::Today();
        SplitDate(m_Value);
        ShowDate(m_Value);
        site_->PropertyChanged("Value");
    }
    site_->PropertyChanged("Nullable");
}

void DateBox::setMinDate(Date d) {
    m_MinDate = d;
    ValidateLimits();
    site_->PropertyChanged("MinDate");
}

void DateBox::setMaxDate(Date d) {
    m_MaxDate = d;
    ValidateLimits();
    site_->PropertyChanged("MaxDate");
}

void DateBox::setDateFormat(const std::string& s) {
    ParseFormatChecked(s); // a pattern too long is refused before anything changes
    m_DateFormat = s;
    ApplyDateFormat();
    ArrangeControls();
    site_->PropertyChanged("DateFormat");
}

void DateBox::setSmallChange(std::int32_t v) {
    m_SmallChange = v;
    site_->PropertyChanged("SmallChange");
}

void DateBox::setLargeChange(std::int32_t v) {
    m_LargeChange = v;
    site_->PropertyChanged("LargeChange");
}

void DateBox::setAlignment(std::int32_t a) {
    m_Alignment = a;
    ArrangeControls();
    site_->PropertyChanged("Alignment");
}

void DateBox::setCalendarButton(bool b) {
    site_->SetButtonVisible(b);
    m_CalendarButton = b;
    ArrangeControls();
    site_->PropertyChanged("CalendarButton");
}

// ---------------------------------------------------------------------------------------
// Keyboard editing

const FieldInfo& DateBox::RecordOfBox(int box) const {
    // The record a box shows (the one its Tag names: both are set together when the
    // controls are created).
    for (const FieldInfo& r : m_Fields)
        if (!r.IsLiteral && r.Control == box) return r;
    // An empty record instead of an error for a box without a field, such as the template at index
    // 0. Callers detect it by its negative Part or by not being Editable.
    static const FieldInfo none{};
    return none;
}

int DateBox::BoxCount() const {
    return static_cast<int>(std::count_if(m_Fields.begin(), m_Fields.end(),
                                          [](const FieldInfo& r) { return !r.IsLiteral; }));
}

std::int32_t DateBox::UnderscoreWidth() {
    return RoundToLong(site_->TextWidth("_"));
}

void DateBox::RaiseChange() {
    std::vector<Variant> none;
    site_->RaiseEvent("Change", none);
}

void DateBox::SelectField(int Index) {
    // With the whole text selected the next digit starts the field afresh, see TypeDigit.
    site_->SetSelection(Index, 0, static_cast<int>(site_->Text(Index).size()));
}

void DateBox::SelectChar(int Index, int position) {
    // The one selected character is the editing position: typing replaces it and its index is what
    // SelStart returns.
    site_->SetSelection(Index, position, 1);
}

void DateBox::txtData_GotFocus(int Index) {
    SelectField(Index);
    site_->HideCaret(Index);
    // The focused box holds the control's one tab stop, so that Shift+Tab from any box
    // leaves the control backwards instead of stepping to box 1, as Tab leaves it forwards.
    if (Index >= 1) MoveTabStop(Index);
}

void DateBox::txtData_LostFocus(int Index) {
    if (Index >= 1) MoveTabStop(1); // the control is entered at box 1 again
}

void DateBox::MoveTabStop(int box) {
    // The upper bound is tested for both boxes because a shorter pattern may have unloaded either
    // of them.
    if (box == m_TabStopBox || box > site_->UBound(ElementArray::txtData)) return;
    if (m_TabStopBox <= site_->UBound(ElementArray::txtData))
        site_->SetTabStop(m_TabStopBox, false);
    site_->SetTabStop(box, true);
    m_TabStopBox = box;
}

void DateBox::txtData_KeyDown(int Index, std::int16_t& KeyCode, std::int16_t Shift) {
    // m_Ready also stops a second key that arrives while DoEvents runs inside the first one.
    if (m_Locked || !m_Ready) return;
    m_Ready = false;
    const std::int32_t w = UnderscoreWidth();
    try {
        HandleKey(Index, KeyCode, Shift, w);
    } catch (const RuntimeError&) {
        // Date arithmetic at the edge of the calendar: the key changes nothing more.
    }
    // Set before the event, so a handler that works on the control finds it ready again.
    m_Ready = true;
    std::vector<Variant> args{Variant(KeyCode), Variant(Shift)};
    site_->RaiseEvent("KeyDown", args);
    // Zero tells the text box that the key is used up; otherwise it would edit the text and move
    // the caret by itself.
    KeyCode = 0;
}

void DateBox::HandleKey(int Index, std::int16_t KeyCode, std::int16_t Shift, std::int32_t w) {
    namespace ui = platform::ui;
    // A copy, not a reference: SetDatePart can raise Change, and a handler that sets a new pattern
    // replaces the list this record lives in.
    const FieldInfo rec = RecordOfBox(Index);
    if (rec.Part < 0) return; // not a field box of this pattern (the template)
    const std::string text = site_->Text(Index);
    const int len = static_cast<int>(text.size());
    const int p = site_->SelStart(Index);
    const int selLength = site_->SelLength(Index);
    // A fully selected box is treated as one unit by the left arrow and by Backspace; a single
    // selected character is treated as a position in the text.
    const bool wholeSelected = len > 0 && selLength == len;
    int moved = Index;

    switch (KeyCode) {
    case ui::VK_RETURN:
        // Enter goes forward, and with Shift or another modifier backward.
        MoveToField(Index, Shift == 0, moved);
        break;
    case ui::VK_RIGHT:
        MoveToField(Index, true, moved);
        break;
    case ui::VK_LEFT:
        if (!rec.Editable)
            MoveToField(Index, false, moved);
        else if (wholeSelected)
            SelectChar(Index, len - 1);
        else if (p > 0)
            SelectChar(Index, p - 1);
        else {
            // From the first character on to the last one of the previous box, so the arrow walks
            // through the fields as through one line of text. If the commit refuses to leave,
            // moved still equals Index and nothing more is selected.
            MoveToField(Index, false, moved);
            if (moved != Index) {
                if (RecordOfBox(moved).Editable)
                    SelectChar(moved, static_cast<int>(site_->Text(moved).size()) - 1);
                else
                    SelectField(moved);
            }
        }
        break;
    case ui::VK_DELETE:
        // One character is blanked when only part of the field is selected: "12" at p = 0 becomes
        // "_2" and the part reads as 0 until it is completed. A full selection clears the whole
        // field.
        if (rec.Editable && selLength != rec.Digits) {
            const std::string blanked = Overwrite(text, static_cast<std::size_t>(p), '_');
            site_->SetText(Index, blanked);
            SetDatePart(rec.Part, NumericValue(blanked), Index);
            SelectChar(Index, p);
        } else {
            SetDatePart(rec.Part, -1, Index);
            SelectField(Index);
            ShowPlaceholder(Index, w);
        }
        break;
    case ui::VK_BACK:
        // A whole field is cleared and left backwards, a single position is blanked and the
        // selection steps one to the left.
        if (wholeSelected || !rec.Editable) {
            ShowPlaceholder(Index, w);
            SetDatePart(rec.Part, -1, Index);
            MoveToField(Index, false, moved);
        } else if (p > 0) {
            const std::string blanked = Overwrite(text, static_cast<std::size_t>(p), '_');
            site_->SetText(Index, blanked);
            SetDatePart(rec.Part, NumericValue(blanked), Index);
            SelectChar(Index, p - 1);
        } else {
            site_->SetText(Index, Overwrite(text, 0, '_'));
            MoveToField(Index, false, moved);
            if (moved != Index) {
                SetDatePart(rec.Part, NumericValue(site_->Text(Index)), Index);
                SelectChar(moved, static_cast<int>(site_->Text(moved).size()) - 1);
            }
        }
        break;
    case ui::VK_UP:
    case ui::VK_DOWN:
    case ui::VK_PRIOR:
    case ui::VK_NEXT:
        if (Shift == 0) {
            // Negated in 64 bits, since the smallest 32-bit number has no positive counterpart in
            // 32.
            std::int64_t step = KeyCode == ui::VK_UP      ? m_SmallChange
                                : KeyCode == ui::VK_DOWN  ? -std::int64_t{m_SmallChange}
                                : KeyCode == ui::VK_PRIOR ? m_LargeChange
                                                          : -std::int64_t{m_LargeChange};
            // The field's own Step scales the amount, so a pattern can make one key press move by
            // several units.
            StepField(rec, step * rec.Step);
        } else if (KeyCode == ui::VK_DOWN) {
            cmdSelezione_MouseUp(1, 1, 1.0f, 1.0f);
        }
        break;
    case ui::VK_F4:
        cmdSelezione_MouseUp(1, 1, 1.0f, 1.0f);
        break;
    case ui::VK_F5:
        ShowToday(Index);
        break;
    default:
        // Digit keys have the same codes as the characters '0' to '9'. The numeric pad starts at
        // 96, so subtracting 48 brings it to the same characters.
        if (rec.Editable && KeyCode >= '0' && KeyCode <= '9')
            TypeDigit(Index, rec, static_cast<char>(KeyCode));
        else if (rec.Editable && KeyCode >= ui::VK_NUMPAD0 && KeyCode <= ui::VK_NUMPAD0 + 9)
            TypeDigit(Index, rec, static_cast<char>(KeyCode - 48));
        break;
    }
}

void DateBox::TypeDigit(int Index, const FieldInfo& rec, char digit) {
    std::string text = site_->Text(Index);
    // Typing into a fully selected box starts over: in "31" a 5 gives "__" and then "5_", with
    // position 1 selected next. A following 2 gives "52", passes the end and moves on, and the
    // commit on the way clamps it.
    if (!text.empty() && site_->SelLength(Index) == static_cast<int>(text.size())) {
        text.assign(text.size(), '_');
        site_->SetText(Index, text);
        SelectChar(Index, 0);
    }
    const int p = site_->SelStart(Index);
    text = Overwrite(text, static_cast<std::size_t>(p), digit);
    site_->SetText(Index, text);
    SetDatePart(rec.Part, NumericValue(text), Index);
    SelectChar(Index, p + 1);
    // The site is asked again because the Change event inside SetDatePart may have altered text or
    // selection.
    if (site_->SelStart(Index) >= static_cast<int>(site_->Text(Index).size())) {
        int moved = Index;
        MoveToField(Index, true, moved);
    }
}

void DateBox::StepField(const FieldInfo& rec, std::int64_t step) {
    // Gaps are filled with defaults so that stepping works on a partly empty control.
    const auto cur = BuildDate();
    if (!cur) return;
    const auto old = m_Parts;
    Date next;
    try {
        next = dates::DateAdd(PartRanges[rec.Part].Interval, static_cast<double>(step), *cur);
    } catch (const RuntimeError&) {
        return; // past the calendar: beyond any limit
    }
    // A step beyond the limits changes nothing; it is not shortened to reach the limit.
    if (next < m_MinDate || next > m_MaxDate) return;
    // All parts are replaced before any box is written, so each text is formatted from the new
    // date and not from a mix with the old one.
    SplitDate(next);
    for (int k = 0; k < DatePartCount; ++k) {
        // Only the stepped part may fill a gap. With no year, 31 December plus one day is worked
        // out as 1 January 2001, and the control then shows 1 January with the year still empty.
        if (old[k] == -1 && k != rec.Part)
            m_Parts[k] = -1;
        else
            SetDatePart(k, m_Parts[k], -1);
    }
    // SplitDate already stored the new numbers, so SetDatePart sees no difference and the change
    // has to be announced here.
    if (m_Parts != old) RaiseChange();
    if (rec.Control >= 1) SelectField(rec.Control);
}

void DateBox::ShowToday(int Index) {
    const Date d = dates::Today();
    // Today outside the limits leaves the control as it is.
    if (d < m_MinDate || d > m_MaxDate) return;
    const int p = site_->SelStart(Index);
    const auto old = m_Parts;
    SplitDate(d);
    for (int k = 0; k < DatePartCount; ++k)
        SetDatePart(k, m_Parts[k], -1);
    SelectChar(Index, p);
    for (const FieldInfo& r : m_Fields) {
        // Only parts with a field count, so a hidden one that changes stays silent. The loop must
        // end after the event, as a handler may have replaced the list.
        if (!r.IsLiteral && m_Parts[r.Part] != old[r.Part]) {
            RaiseChange();
            break;
        }
    }
}

void DateBox::MoveToField(int Index, bool Forward, int& NewIndex) {
    bool ok = true;
    // The text is completed before the focus moves. A field that may not stay empty keeps the user
    // in it, selected again.
    CommitField(Index, ok);
    if (!ok) {
        NewIndex = Index;
        SelectField(Index);
        return;
    }
    // Counted after the commit, whose Change event may have brought a different pattern. Movement
    // wraps: from the last box forward to 1, from 1 back to the last.
    const int count = BoxCount();
    int next = Forward ? Index + 1 : Index - 1;
    if (next > count) next = 1;
    if (next < 1) next = count;
    site_->SetFocus(next);
    // Lets the focus events run now, so that txtData_GotFocus has made its selection before the
    // caller sets its own.
    site_->DoEvents();
    // With a single field the focus does not move, so no got-focus selects it: do it here,
    // or the next digit would extend the text instead of overwriting it.
    if (next == Index) SelectField(Index);
    NewIndex = next;
}

void DateBox::CommitField(int Index, bool& Ok) {
    Ok = true;
    const FieldInfo& rec = RecordOfBox(Index);
    const std::string text = site_->Text(Index);
    const std::string digits = StripPlaceholders(text);
    const std::size_t n = digits.size();
    const std::size_t total = text.size();
    // Taken out of the record here, because the calls below can raise Change and m_Fields may then
    // be another list.
    const std::int32_t part = rec.Part;
    if (part < 0) return;

    // Five cases by what was typed: nothing empties the part, a full box is clamped, a short year
    // and a short number are completed, and a lone 0 is decided by the kind of part.
    if (n == 0) {
        if (!m_Nullable) Ok = false;
        SetDatePart(part, -1, Index);
    } else if (n == total) {
        ClampField(Index);
    } else if (part == Year) {
        // In a box of four, "24__" becomes "2" + "0" + "24" = "2024" and "5___" becomes "2005". At
        // least one character is missing here, so the count of zeros cannot go below 0.
        const std::string year = "2" + std::string(total - n - 1, '0') + digits;
        site_->SetText(Index, year);
        SetDatePart(Year, NumericValue(year), Index);
    } else if (digits != "0") {
        std::string shown = text;
        if (rec.Editable) {
            // "5_" and "_5" both become "05", wherever the digit was typed.
            shown = "0" + digits;
            site_->SetText(Index, shown);
        }
        SetDatePart(part, NumericValue(shown), Index);
    } else if (part == Month || part == Day) {
        if (m_Nullable)
            site_->SetText(Index, "__");
        else
            Ok = false;
        SetDatePart(part, -1, Index);
    } else {
        site_->SetText(Index, "00");
        SetDatePart(part, 0, Index);
    }

    // The last day depends on month and year, so an accepted day may have become too large: 31
    // typed first and February second ends as 28 or 29.
    if (m_Parts[Day] != -1 && (part == Year || part == Month)) {
        // The day boxes are listed first: a clamp raises Change, and the container's handler
        // may give the control a new pattern, which replaces the field list.
        std::vector<int> dayBoxes;
        for (const FieldInfo& r : m_Fields)
            if (!r.IsLiteral && r.Part == Day && r.Control >= 1) dayBoxes.push_back(r.Control);
        for (int dayBox : dayBoxes)
            ClampField(dayBox);
    }
}

void DateBox::ClampField(int Index) {
    const FieldInfo& rec = RecordOfBox(Index);
    // Fields shown as names hold no number to compare.
    if (!rec.Editable) return;
    std::string text = site_->Text(Index);
    const std::int32_t v = NumericValue(text);
    std::int32_t upper = PartRanges[rec.Part].Max;
    std::int32_t lower = PartRanges[rec.Part].Min;
    // A missing year is taken as the leap year 2000, so 29 February stays possible until the year
    // is known. A missing month allows 31 days.
    if (rec.Part == Day) {
        const std::int32_t year = m_Parts[Year] == -1 ? 2000 : m_Parts[Year];
        upper = m_Parts[Month] == -1 ? 31 : DaysInMonth(year, m_Parts[Month]);
        lower = 1;
    }
    bool changed = false;
    if (v > upper) {
        // Both ends are padded to the field's width: 45 in a two-digit day box for April becomes
        // "30", and 0 becomes "01".
        text = PadToDigits(upper, rec.Digits);
        changed = true;
    } else if (v < lower) {
        text = PadToDigits(lower, rec.Digits);
        changed = true;
    }
    if (changed) site_->SetText(Index, text);
    SetDatePart(rec.Part, NumericValue(text), Index);
    if (changed) RaiseChange();
}

void DateBox::txtData_KeyPress(int, std::int16_t& KeyAscii) {
    std::vector<Variant> args{Variant(KeyAscii)};
    site_->RaiseEvent("KeyPress", args);
    // Characters never reach the box by themselves; digits arrive through TypeDigit on the
    // key-down event.
    KeyAscii = 0;
}

void DateBox::txtData_KeyUp(int, std::int16_t& KeyCode, std::int16_t Shift) {
    std::vector<Variant> args{Variant(KeyCode), Variant(Shift)};
    site_->RaiseEvent("KeyUp", args);
}

void DateBox::txtData_Validate(int Index, bool& Cancel) {
    bool ok = true;
    CommitField(Index, ok);
    // Refusing the validation keeps the focus in the box, under the same rule MoveToField applies
    // to its own moves.
    Cancel = !ok;
}

void DateBox::RaiseMouse(std::string_view name, std::int16_t Button, std::int16_t Shift, float X,
                         float Y) {
    std::vector<Variant> args{Variant(Button), Variant(Shift), Variant(X), Variant(Y)};
    site_->RaiseEvent(name, args);
}

// Mouse events of a box or label reach the container relative to the control's surface.
void DateBox::RaiseMouseFrom(ElementArray array, int Index, std::string_view name,
                             std::int16_t Button, std::int16_t Shift, float X, float Y) {
    // The element's own position is added, so a click at 10 in a box placed at 200 is reported as
    // 210.
    RaiseMouse(name, Button, Shift, X + static_cast<float>(site_->Left(array, Index)),
               Y + static_cast<float>(site_->Top(array, Index)));
}

void DateBox::txtData_MouseDown(int Index, std::int16_t Button, std::int16_t Shift, float X,
                                float Y) {
    RaiseMouseFrom(ElementArray::txtData, Index, "MouseDown", Button, Shift, X, Y);
}

void DateBox::txtData_MouseMove(int Index, std::int16_t Button, std::int16_t Shift, float X,
                                float Y) {
    RaiseMouseFrom(ElementArray::txtData, Index, "MouseMove", Button, Shift, X, Y);
}

void DateBox::txtData_MouseUp(int Index, std::int16_t Button, std::int16_t Shift, float X,
                              float Y) {
    // A plain click leaves a bare caret, so the whole field is selected; a selection made by
    // dragging is kept.
    if (site_->SelLength(Index) == 0) SelectField(Index);
    RaiseMouseFrom(ElementArray::txtData, Index, "MouseUp", Button, Shift, X, Y);
}

void DateBox::lblSeparator_MouseDown(int Index, std::int16_t Button, std::int16_t Shift, float X,
                                     float Y) {
    RaiseMouseFrom(ElementArray::lblSeparator, Index, "MouseDown", Button, Shift, X, Y);
}

void DateBox::lblSeparator_MouseMove(int Index, std::int16_t Button, std::int16_t Shift, float X,
                                     float Y) {
    RaiseMouseFrom(ElementArray::lblSeparator, Index, "MouseMove", Button, Shift, X, Y);
}

void DateBox::lblSeparator_MouseUp(int Index, std::int16_t Button, std::int16_t Shift, float X,
                                   float Y) {
    RaiseMouseFrom(ElementArray::lblSeparator, Index, "MouseUp", Button, Shift, X, Y);
}

void DateBox::UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) {
    RaiseMouse("MouseDown", Button, Shift, X, Y);
}

void DateBox::UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) {
    RaiseMouse("MouseMove", Button, Shift, X, Y);
}

void DateBox::UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) {
    RaiseMouse("MouseUp", Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------------------
// The calendar button and the popup hand-off

namespace {

// Sets a flag for as long as a scope runs and puts it back however the scope ends.
class FlagScope {
  public:
    // The old value is saved in the member list, before the body overwrites the flag. The flags
    // used with this are shared by all controls, so they must return to what they were even after
    // an exception.
    FlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
    bool saved_;
};

// The popup's grid starts at 1 February 100; no earlier date is handed to it.
constexpr double FirstOfFebruary100 = -657403.0;

} // namespace

void DateBox::cmdSelezione_GotFocus() {
    ClearDefaultButtonStyle();
}

// The button takes the focus only to hand it on to the popup; it must never show the thick
// border of a default button meanwhile.
void DateBox::ClearDefaultButtonStyle() {
    if (!host_) return;
    const platform::ui::HWND h = host_->cmdSelezione.hWnd();
    // Clearing the lowest style bit turns a default push button into an ordinary one; the other
    // style bits are written back as read.
    platform::ui::SetWindowLongA(h, platform::ui::GWL_STYLE,
                                 platform::ui::GetWindowLongA(h, platform::ui::GWL_STYLE) & ~1);
}

void DateBox::cmdSelezione_MouseDown(std::int16_t, std::int16_t, float, float) {
    // Null takes the keyboard focus away from every window, and keys go nowhere until one is given
    // the focus again.
    platform::ui::SetFocus(nullptr);
}

// The parts as the popup reads them: day in characters 1-2, month in 4-5, the year from 7,
// -1 for an empty part. A partly empty date is written as it is: the early-date rule needs
// a whole date to compare.
std::string DateBox::CalendarCaption() const {
    const std::int32_t y = m_Parts[Year], m = m_Parts[Month], d = m_Parts[Day];
    if (y != -1 && m != -1 && d != -1) {
        const auto composed = ComposeDate(y, m, d);
        // Parts that compose no date give an empty result and are written below as they stand.
        if (composed && composed->value() < FirstOfFebruary100) return "01/02/0100";
    }
    // Two characters each: 5 is "05", an empty -1 stays "-1".
    return PadToDigits(d, 2) + "/" + PadToDigits(m, 2) + "/" + std::to_string(y);
}

void DateBox::cmdSelezione_MouseUp(std::int16_t, std::int16_t, float, float) {
    namespace mc = frame::modControls;
    // Over a scripted stand-in there is no surface to open a popup next to.
    if (!host_ || !userControl_) return;

    m_Ready = false;
    try {
        mc::CalendarTarget = host_->lblValueChanged;
        // Runs the take-over at once; it re-reads the same parts unless the date was too early.
        host_->lblValueChanged->setCaption(CalendarCaption());
    } catch (...) {
        m_Ready = true; // a failing Change handler must not leave the control deaf to keys
        throw;
    }
    m_Ready = true;

    // The popup's settings are shared by all controls, so they are filled in anew at each opening,
    // before the form is fetched and placed.
    mc::CalendarFont = userControl_->Font();
    mc::CalendarForeColor = userControl_->ForeColor();
    mc::CalendarBackColor = userControl_->BackColor();
    mc::CalendarFillColor = 0x8000000Fu;
    mc::CalendarHeadingColor = 0x80000008u;
    mc::CalendarDimColor = 0x8000000Fu;
    mc::CalendarMinDate = m_MinDate;
    mc::CalendarMaxDate = m_MaxDate;

    const std::shared_ptr<platform::ui::Form> popup = mc::GetCalendarForm();
    if (!popup) return; // no popup in this process: the button does nothing
    PlaceCalendarForm(*popup);

    // A modal Show returns only once the popup is closed, so the two values bracket everything
    // done in it.
    const Date before = ComputeValue();
    popup->Show(platform::ui::vbModal);
    const Date after = ComputeValue();
    if (after != before) RaiseChange();
}

// Below the control, left edges together; right-aligned with the control when a third of
// the popup would leave the screen on the right, above it when the same holds at the bottom.
void DateBox::PlaceCalendarForm(platform::ui::Form& popup) {
    namespace ui = platform::ui;
    // A popup last drawn for another DateBox's font has that font's size until it loads.
    frame::modControls::SizeCalendarForm(popup);

    ui::POINT pt{0, 0};
    ui::ClientToScreen(userControl_->hWnd(), &pt);
    // The window position comes in pixels while forms and the screen size are in twips, so it is
    // converted before any sum.
    const double twips = ui::TwipsPerPixel;
    double left = pt.x * twips;
    double top = pt.y * twips + site_->ScaleHeight();
    const double width = automation::Round(popup.Width());
    const double height = automation::Round(popup.Height());
    const double right = left + width;
    const double bottom = top + height;
    // With a screen 15360 wide and a popup 3000 wide, the popup switches to right alignment as
    // soon as its right edge would pass 14360. The vertical test works alike.
    if (ui::ScreenWidthTwips() - width / 3 < right)
        left = pt.x * twips + site_->ScaleWidth() - width;
    if (ui::ScreenHeightTwips() - height / 3 < bottom) top = pt.y * twips - height;
    popup.Move(left, top);
}

void DateBox::lblValueChanged_Change() {
    namespace mc = frame::modControls;
    if (!host_) return;
    // Taken before the parts change, so that one Change at most follows from here for all three of
    // them.
    const Date before = ComputeValue();
    {
        // The three part updates raise no Change of their own.
        FlagScope raise(mc::RaiseChangeOnPartChange, false);
        FlagScope force(mc::ForceChangeEvent, false);
        const std::string c = host_->lblValueChanged->Caption();
        // In "05/03/2024" characters 7 to 10 are the year, 4 and 5 the month, 1 and 2 the day. A
        // "-1" at any of these places reads as -1 and empties the part. The final -1 refreshes
        // every box.
        SetDatePart(Year, NumericValue(automation::Mid(c, 7, 4)), -1);
        SetDatePart(Month, NumericValue(automation::Mid(c, 4, 2)), -1);
        SetDatePart(Day, NumericValue(automation::Mid(c, 1, 2)), -1);
    }
    const Date after = ComputeValue();
    if (after != before) RaiseChange();
}

// ---------------------------------------------------------------------------------------
// Layout

void DateBox::MeasureFields() {
    const Date base{36951.0}; // 1 March 2001
    for (FieldInfo& r : m_Fields) {
        if (r.IsLiteral) {
            // Literals never change, so their own text gives the width; numeric fields are
            // measured as a row of zeros, whatever value they show.
            r.Width = RoundToLong(site_->TextWidth(r.Format));
        } else if (r.Digits >= 1) {
            r.Width =
                RoundToLong(site_->TextWidth(std::string(static_cast<std::size_t>(r.Digits), '0')));
        } else {
            // Names differ in width, so sample dates are formatted and the widest one counts:
            // twelve steps for a month, one for a year, seven otherwise. The box then need not
            // change size with the value.
            int first = 1, last = 7;
            if (r.Part == Month)
                last = 12;
            else if (r.Part == Year)
                first = last = 240;
            double widest = 0;
            for (int j = first; j <= last; ++j) {
                try {
                    const Date sample = dates::DateAdd(PartRanges[r.Part].Interval,
                                                       static_cast<double>(j) * r.Step, base);
                    // A sample that cannot be computed or formatted is skipped, and the others
                    // still give a width.
                    widest = std::max(widest, site_->TextWidth(dates::Format(sample, r.Format)));
                } catch (const RuntimeError&) {
                }
            }
            r.Width = RoundToLong(widest);
        }
    }
}

void DateBox::CreateFieldControls() {
    int lblCount = 0;
    int txtCount = 0;
    // Controls of the previous pattern are kept and used again; only missing ones are loaded and
    // surplus ones removed. Index 0 is the template, so the counting starts at 1.
    const int lblLoaded = site_->UBound(ElementArray::lblSeparator);
    const int txtLoaded = site_->UBound(ElementArray::txtData);
    for (std::size_t i = 0; i < m_Fields.size(); ++i) {
        FieldInfo& r = m_Fields[i];
        if (r.IsLiteral) {
            ++lblCount;
            if (lblCount > lblLoaded) {
                site_->Load(ElementArray::lblSeparator, lblCount);
                site_->SetVisible(ElementArray::lblSeparator, lblCount, true);
            }
            // The tag and Control are set in the same pass, so box and record always point at each
            // other, for reused controls as well.
            site_->SetTag(ElementArray::lblSeparator, lblCount, std::to_string(i));
            r.Control = lblCount;
            site_->SetCaption(lblCount, r.Format);
        } else {
            ++txtCount;
            if (txtCount > txtLoaded) {
                site_->Load(ElementArray::txtData, txtCount);
                // One tab stop for the whole control: only box 1 keeps the template's.
                if (txtCount > 1) site_->SetTabStop(txtCount, false);
                site_->SetVisible(ElementArray::txtData, txtCount, true);
            }
            site_->SetTag(ElementArray::txtData, txtCount, std::to_string(i));
            r.Control = txtCount;
        }
    }
    // From the highest index down, so the remaining controls stay numbered without gaps from 1.
    for (int k = lblLoaded; k > lblCount; --k)
        site_->Unload(ElementArray::lblSeparator, k);
    for (int k = txtLoaded; k > txtCount; --k)
        site_->Unload(ElementArray::txtData, k);
    if (m_TabStopBox > txtCount) {
        m_TabStopBox = 1; // the box that held it is gone
        if (txtCount >= 1) site_->SetTabStop(1, true);
    }
}

void DateBox::SizeFieldControls() {
    for (const FieldInfo& r : m_Fields)
        if (r.Control >= 1)
            site_->SetWidth(r.IsLiteral ? ElementArray::lblSeparator : ElementArray::txtData,
                            r.Control, r.Width);
}

void DateBox::ArrangeControls() {
    m_TextHeight = RoundToLong(site_->TextHeight("0"));
    const std::int32_t h = RoundToLong(site_->ScaleHeight());
    // Centred vertically: a height of 300 with text of 195 gives 52. The difference is taken in 64
    // bits, where it cannot overflow.
    m_TextTop = static_cast<std::int32_t>((static_cast<std::int64_t>(h) - m_TextHeight) / 2);
    std::int64_t width = 0;
    for (const FieldInfo& r : m_Fields)
        width += r.Width;
    if (m_CalendarButton) {
        const std::int32_t bw = RoundToLong(site_->ButtonWidth());
        site_->MoveButton(site_->ScaleWidth() - bw, 0, bw, h);
        // Integer division rounds the height to a whole number first, halves to even.
        const double height = std::clamp(site_->Height(), -1e9, 1e9);
        // A height of 315 gives size 9; the clamp below keeps the size between 1 and 10. A height
        // that is not finite gives 1.
        const std::int64_t points =
            std::isfinite(height) ? static_cast<std::int64_t>(automation::Round(height)) / 35 : 1;
        site_->SetButtonFontSize(static_cast<int>(std::clamp<std::int64_t>(points, 1, 10)));
        // The button counts as part of the row, so right-aligned fields end at its left edge. With
        // a surface of 2000, fields of 1200 and a button of 255, the row starts at 2000 - 1455 =
        // 545 and the fields end at 1745.
        width += bw;
    }
    m_TextWidth = static_cast<std::int32_t>(std::clamp<std::int64_t>(width, INT32_MIN, INT32_MAX));
    const std::int32_t rightStart = RoundToLong(site_->ScaleWidth() - m_TextWidth);
    // Left, right and centred; in the example above the centred row starts at 272. Another value
    // keeps the previous m_TextLeft.
    if (m_Alignment == 0)
        m_TextLeft = 0;
    else if (m_Alignment == 1)
        m_TextLeft = rightStart;
    else if (m_Alignment == 2)
        m_TextLeft = rightStart / 2;
    double x = m_TextLeft;
    for (const FieldInfo& r : m_Fields) {
        if (r.Control >= 1)
            site_->Place(r.IsLiteral ? ElementArray::lblSeparator : ElementArray::txtData,
                         r.Control, x, m_TextTop, m_TextHeight);
        // Width is added even for a piece without a control, so the later ones keep their places.
        x += r.Width;
    }
    site_->DoEvents();
}

void DateBox::UserControl_Resize() {
    // A resize can come before the properties are set, when there are no measured fields to
    // arrange.
    if (m_PropertiesLoaded) ArrangeControls();
}

void DateBox::UserControl_Show() {
    ArrangeControls();
}

} // namespace tavelo::datebox
