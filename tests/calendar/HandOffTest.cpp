// The popup's side of the hand-off seen from a stand-in for the DateBox: the label's change
// handler takes each written date over, and the opener compares before and after the modal
// show, so the Change counts a DateBox raises follow from what the popup writes.
#include "PopupFixture.h"

#include "platform/automation/Runtime.h"

namespace tavelo::calendar::testing {
namespace {

struct DateBoxStandIn {
    int year = -1, month = -1, day = -1;
    int changes = 0;
    double Value() const {
        return year < 0 || month < 0 || day < 0 ? 0 : Ymd(year, month, day).value();
    }
    void TakeOver(const std::string& c) {
        using platform::automation::Mid;
        using platform::automation::Val;
        const double before = Value();
        auto part = [](double v) { return v == -1 || v == 0 ? -1 : static_cast<int>(v); };
        year = part(Val(Mid(c, 7, 4)));
        month = part(Val(Mid(c, 4, 2)));
        day = part(Val(Mid(c, 1, 2)));
        if (Value() != before) ++changes;
    }
};

using HandOff = PopupFixture;

TEST_F(HandOff, ChangeCountsOfAnOpening) {
    const Metrics m = Measure();
    struct Case {
        const char* name;
        int y, mo, d;
        std::vector<int> keys; // empty: a click on 20 June
        int changes;
        const char* value;
    };
    const Case cases[] = {
        {"empty, Escape", -1, -1, -1, {ui::VK_ESCAPE}, 2, "-1/-1/-1"},
        {"empty, pick", -1, -1, -1, {}, 3, "20/06/2024"},
        {"same date", 2024, 6, 10, {ui::VK_RETURN}, 0, "10/06/2024"},
        {"other date", 2024, 6, 10, {ui::VK_RIGHT, ui::VK_RETURN}, 2, "11/06/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DateBoxStandIn box{c.y, c.mo, c.d};
        target->OnChange = [&] { box.TakeOver(target->Caption()); };
        auto text = [](int v) { return v < 0 ? std::string("-1") : std::to_string(v); };
        const std::string caption = (c.d < 10 && c.d >= 0 ? "0" : "") + text(c.d) + "/" +
                                    (c.mo < 10 && c.mo >= 0 ? "0" : "") + text(c.mo) + "/" +
                                    text(c.y);
        const double before = box.Value();
        Open(caption, {[&] {
                 if (c.keys.empty())
                     ClickAt(3 + 3 * m.W + m.W / 2, 6 * m.H + m.H / 2); // Thu 20 June
                 for (int key : c.keys)
                     ui::InjectKey(key);
             }});
        if (box.Value() != before) ++box.changes;
        EXPECT_EQ(box.changes, c.changes);
        EXPECT_EQ(target->Caption(), c.value);
    }
}

} // namespace
} // namespace tavelo::calendar::testing
