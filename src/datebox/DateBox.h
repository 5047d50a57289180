#pragma once
// DateBox: a one-line date (and time) entry field. Its pattern becomes one field box per
// date or time component and one label per piece of literal text; the date is kept as six
// component values edited in place from the keyboard (digits overwrite, arrows and page
// keys step, F5 sets today). The value stays inside MinDate..MaxDate; Date 0 is the empty
// date. The logic talks to its host and constituent controls through DateBoxSite.
#include "datebox/DateBoxSite.h"
#include "datebox/DateFormat.h"
#include "platform/automation/Date.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/control/UserControl.h"
#include "platform/gdi/Font.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavelo::platform::ui {
class Form;
}

namespace tavelo::datebox {

using automation::Date;
using automation::OLE_COLOR;
using automation::Variant;

class DateBoxHost;

class DateBox : public platform::com::DispatchObject<DateBox>,
                public platform::control::UserControlEvents {
  public:
    static constexpr double DefaultMinDate = -657434.0; // 1 January 100
    static constexpr double DefaultMaxDate = 2958465.0; // 31 December 9999
    static constexpr const char* DefaultDateFormat = "dd/mm/yyyy";

    // A DateBox on its own host object, with its constituent controls, as a container
    // creates it.
    static std::shared_ptr<DateBox> Create();
    // The logic over other surroundings (a scripted stand-in); look properties then keep
    // their defaults and persistence reads and writes nothing.
    explicit DateBox(DateBoxSite& site);
    ~DateBox() override;
    DateBox(const DateBox&) = delete;
    DateBox& operator=(const DateBox&) = delete;

    static const platform::com::DispatchBinding<DateBox>& Binding();
    void* QueryInterface(const platform::com::IID& iid) override;
    platform::com::ConnectionPointContainer* ConnectionPoints() override;
    // The host object; nullptr over a scripted stand-in.
    platform::control::UserControl* Host() noexcept { return userControl_.get(); }
    DateBoxHost* Controls() noexcept { return host_.get(); }

    // Notifications of the host object.
    void InitProperties() override;
    void ReadProperties(platform::persist::PropertyBag& bag) override;
    void WriteProperties(platform::persist::PropertyBag& bag) override;
    void Resize() override { UserControl_Resize(); }
    void Show() override { UserControl_Show(); }
    void MouseDown(std::int16_t b, std::int16_t s, float x, float y) override {
        UserControl_MouseDown(b, s, x, y);
    }
    void MouseMove(std::int16_t b, std::int16_t s, float x, float y) override {
        UserControl_MouseMove(b, s, x, y);
    }
    void MouseUp(std::int16_t b, std::int16_t s, float x, float y) override {
        UserControl_MouseUp(b, s, x, y);
    }

    // Look properties: the surface and the field-box template hold them.
    std::int32_t Appearance() const;
    void setAppearance(std::int32_t a);
    OLE_COLOR BackColor() const;
    void setBackColor(OLE_COLOR c);
    OLE_COLOR ForeColor() const;
    void setForeColor(OLE_COLOR c);
    bool Enabled() const;
    void setEnabled(bool b);
    std::shared_ptr<platform::gdi::StdFont> Font() const;
    void setFont(std::shared_ptr<platform::gdi::StdFont> font);
    std::int32_t BorderStyle() const;
    void setBorderStyle(std::int32_t s);

    // Date properties.
    Date Value();
    void setValue(Date d);
    Variant ValueDB();
    void setValueDB(const Variant& v);
    bool Nullable() const { return m_Nullable; }
    void setNullable(bool b);
    Date MinDate() const { return m_MinDate; }
    void setMinDate(Date d);
    Date MaxDate() const { return m_MaxDate; }
    void setMaxDate(Date d);
    const std::string& DateFormat() const { return m_DateFormat; }
    void setDateFormat(const std::string& s);

    // Editing properties.
    std::int32_t SmallChange() const { return m_SmallChange; }
    void setSmallChange(std::int32_t v);
    std::int32_t LargeChange() const { return m_LargeChange; }
    void setLargeChange(std::int32_t v);
    bool Locked() const { return m_Locked; }
    void setLocked(bool b);

    // Layout properties and results.
    std::int32_t Alignment() const { return m_Alignment; }
    void setAlignment(std::int32_t a);
    bool CalendarButton() const { return m_CalendarButton; }
    void setCalendarButton(bool b);
    std::int32_t TextLeft() const { return m_TextLeft; }
    std::int32_t TextTop() const { return m_TextTop; }
    std::int32_t TextWidth() const { return m_TextWidth; }
    std::int32_t TextHeight() const { return m_TextHeight; }

    // Field box notifications (Index is the txtData element).
    void txtData_GotFocus(int Index);
    void txtData_LostFocus(int Index);
    void txtData_KeyDown(int Index, std::int16_t& KeyCode, std::int16_t Shift);
    void txtData_KeyPress(int Index, std::int16_t& KeyAscii);
    void txtData_KeyUp(int Index, std::int16_t& KeyCode, std::int16_t Shift);
    void txtData_Validate(int Index, bool& Cancel);
    void txtData_MouseDown(int Index, std::int16_t Button, std::int16_t Shift, float X, float Y);
    void txtData_MouseMove(int Index, std::int16_t Button, std::int16_t Shift, float X, float Y);
    void txtData_MouseUp(int Index, std::int16_t Button, std::int16_t Shift, float X, float Y);
    // Separator label and surface mouse notifications.
    void lblSeparator_MouseDown(int Index, std::int16_t Button, std::int16_t Shift, float X,
                                float Y);
    void lblSeparator_MouseMove(int Index, std::int16_t Button, std::int16_t Shift, float X,
                                float Y);
    void lblSeparator_MouseUp(int Index, std::int16_t Button, std::int16_t Shift, float X, float Y);
    void UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void UserControl_Resize();
    void UserControl_Show();
    // The calendar button: taking the focus keeps the ordinary look, a press takes the
    // keyboard focus away, and the release opens the popup (F4 and Shift+Down call it too).
    void cmdSelezione_GotFocus();
    void cmdSelezione_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void cmdSelezione_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
    // The popup hands a date back by setting the hidden label's caption.
    void lblValueChanged_Change();

    // The field records and component values, for the layers that draw and persist.
    const std::vector<FieldInfo>& Fields() const { return m_Fields; }
    const std::array<std::int32_t, DatePartCount>& Parts() const { return m_Parts; }

  private:
    struct PrivateTag {};

  public:
    explicit DateBox(PrivateTag);

  private:
    // Date model.
    void SplitDate(Date d);
    std::optional<Date> BuildDate() const;
    Date ComputeValue() const;
    void SetDatePart(std::int32_t part, std::int32_t value, int skip);
    void ShowDate(Date d);
    void ShowPlaceholder(int box, std::int32_t w);
    void ValidateLimits();
    void ApplyDateFormat();
    std::string FormatOrEmpty(Date d, const std::string& format) const;

    Date ReadValidDate(const platform::persist::PropertyBag& bag, const char* name, Date def);

    // Keyboard editing.
    void SelectField(int Index);
    void SelectChar(int Index, int position);
    void MoveToField(int Index, bool Forward, int& NewIndex);
    void CommitField(int Index, bool& Ok);
    void ClampField(int Index);
    void TypeDigit(int Index, const FieldInfo& rec, char digit);
    void StepField(const FieldInfo& rec, std::int64_t step);
    void ShowToday(int Index);
    void MoveTabStop(int box);
    void HandleKey(int Index, std::int16_t KeyCode, std::int16_t Shift, std::int32_t w);
    const FieldInfo& RecordOfBox(int box) const;
    int BoxCount() const;
    std::int32_t UnderscoreWidth();
    void RaiseChange();
    void RaiseMouse(std::string_view name, std::int16_t Button, std::int16_t Shift, float X,
                    float Y);
    void RaiseMouseFrom(ElementArray array, int Index, std::string_view name, std::int16_t Button,
                        std::int16_t Shift, float X, float Y);

    // The calendar hand-off.
    void ClearDefaultButtonStyle();
    std::string CalendarCaption() const;
    void PlaceCalendarForm(platform::ui::Form& popup);

    // Layout.
    void MeasureFields();
    void CreateFieldControls();
    void SizeFieldControls();
    void ArrangeControls();

    // Over a real host these own the surroundings; site_ points at them.
    std::unique_ptr<platform::control::UserControl> userControl_;
    std::unique_ptr<DateBoxHost> host_;
    DateBoxSite* site_ = nullptr;

    std::array<std::int32_t, DatePartCount> m_Parts{-1, -1, -1, -1, -1, -1};
    std::vector<FieldInfo> m_Fields;
    Date m_Value{};
    bool m_Nullable = true;
    Date m_MinDate{DefaultMinDate};
    Date m_MaxDate{DefaultMaxDate};
    std::string m_DateFormat = DefaultDateFormat;
    bool m_Ready = true;
    int m_TabStopBox = 1; // the one field box in the tab order
    std::int32_t m_SmallChange = 1;
    std::int32_t m_LargeChange = 10;
    bool m_Locked = false;
    std::int32_t m_Alignment = 0;
    bool m_CalendarButton = true;
    bool m_PropertiesLoaded = false;
    std::int32_t m_TextLeft = 0;
    std::int32_t m_TextTop = 0;
    std::int32_t m_TextWidth = 0;
    std::int32_t m_TextHeight = 0;
};

} // namespace tavelo::datebox
