/*
 * Builds the demo form as a record and brings it to life in a session. BuildLayout turns the
 * available sections into control records and a separate list of captions; OpenDemo opens the
 * record, then adds the captions and the log pane as plain labels on the live form. DemoFormRecord
 * therefore returns the controls without either. The event hook is set before the handlers script
 * runs, so events raised by that script already reach the pane. Positions are worked out in pixels
 * and turned into twips as they are handed over.
 */
#include "host/DemoForm.h"

#include "host/DemoPictures.h"
#include "host/FormSession.h"
#include "host/ServerLibrary.h"

#include "platform/com/StdObjects.h"
#include "platform/dates/Dates.h"
#include "platform/gdi/Picture.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageQueue.h"

#include <algorithm>
#include <deque>
#include <memory>

namespace tavelo::host {

namespace com = platform::com;
namespace dates = platform::dates;
namespace gdi = platform::gdi;
namespace persist = platform::persist;
namespace ui = platform::ui;
using platform::automation::Variant;

namespace {

// Twips per pixel at 96 dpi: 1440 twips to the inch / 96 = 15.
constexpr int Twips = 15;
constexpr int FormWidth = 900, FormHeight = 600; // pixels
// The log runs from x 470 to 890, which leaves 10 pixels at the right of the form. The sections
// must end before 470; the widest, the progress bars, end at 10 + 440 = 450.
constexpr int LogLeft = 470, LogWidth = 420;
constexpr int LogLines = 34;

// Takes pixels; a left of 175 is stored as 2625 twips.
persist::ControlRecord Control(const char* progId, std::string name, int x, int y, int w, int h,
                               int tabIndex) {
    persist::ControlRecord r;
    r.progId = progId;
    r.name = std::move(name);
    r.extender = {x * Twips, y * Twips, w * Twips, h * Twips, true, tabIndex, true};
    return r;
}

// In pixels, like the arguments of Control; converted when the label is made.
struct Caption {
    std::string text;
    int x, y, w, h;
};

// Lays the sections out top to bottom; a section whose class cannot be created takes no room.
struct Layout {
    persist::FormRecord form;
    std::vector<Caption> captions;
};

Layout BuildLayout(const DemoSections& s) {
    Layout out;
    out.form.name = "Demo";
    out.form.caption = "Tavelo demo";
    out.form.width = FormWidth * Twips;
    out.form.height = FormHeight * Twips;
    auto& controls = out.form.controls;
    // The running top edge and tab index, shared by all sections. With all three present the
    // sections start at 10, 202 and 306 and end at 432, inside the 600 pixels of the form.
    int y = 10, tab = 0;

    if (s.dateBox) {
        out.captions.push_back({"DateBox", 10, y, 200, 18});
        y += 24;
        struct Box {
            const char* label;
            const char* pattern;
            double value; // 0: empty
            bool nullable;
            double minDate, maxDate; // 0: the defaults
        };
        const double june15 = dates::DateSerial(2024, 6, 15).value();
        // A date is a count of days and a time a fraction of one, so they add up: 9:30 adds about
        // 0.396.
        const double withTime = june15 + dates::TimeSerial(9, 30, 0).value();
        const Box boxes[] = {
            {"dd/mm/yyyy", "dd/mm/yyyy", june15, true, 0, 0},
            {"dd mmmm yyyy hh:nn:ss", "dd mmmm yyyy hh:nn:ss", withTime, true, 0, 0},
            {"a single field (yyyy)", "yyyy", june15, true, 0, 0},
            {"Nullable, empty", "dd/mm/yyyy", 0, true, 0, 0},
            {"limits: 2024 only", "dd/mm/yyyy", june15, false,
             dates::DateSerial(2024, 1, 1).value(), dates::DateSerial(2024, 12, 31).value()},
        };
        int n = 1;
        for (const Box& b : boxes) {
            out.captions.push_back({b.label, 10, y + 3, 160, 18});
            // Patterns longer than 12 characters get the wide box: "dd/mm/yyyy" has 10 and gets
            // 150 pixels, the one with the time has 21 and gets 270, ending at 445, short of the
            // log.
            auto r = Control("Tavelo.DateBox", "DateBox" + std::to_string(n++), 175, y,
                             std::string_view(b.pattern).size() > 12 ? 270 : 150, 24, tab++);
            r.properties.Put("DateFormat", Variant(std::string(b.pattern)));
            r.properties.Put("Nullable", Variant(b.nullable));
            // A limit of 0 is not written at all, so the control keeps its own default.
            if (b.minDate != 0)
                r.properties.Put("MinDate", Variant(platform::automation::Date(b.minDate)));
            if (b.maxDate != 0)
                r.properties.Put("MaxDate", Variant(platform::automation::Date(b.maxDate)));
            r.properties.Put("Value", Variant(platform::automation::Date(b.value)));
            controls.push_back(std::move(r));
            // 24 pixels of box and 8 of gap.
            y += 32;
        }
        y += 8;
    }

    if (s.commandBox) {
        out.captions.push_back({"CommandBox", 10, y, 200, 18});
        y += 24;
        const char* positions[] = {"Left Align", "Right Align", "Center Align", "Up Align",
                                   "Down Align"};
        const char* pictures[] = {"calendar", "check", "cross", "arrow", "star"};
        // The index is also the AlignPicture value and picks the caption and the picture, so the
        // order of `positions` must follow the property's values.
        for (int i = 0; i < 5; ++i) {
            const bool tall = i >= 2; // a picture above, below or behind the caption
            // Boxes 84 wide at steps of 88: the fifth starts at 362 and ends at 446.
            auto r = Control("Tavelo.CommandBox", "CommandBox" + std::to_string(i + 1), 10 + i * 88,
                             y, 84, tall ? 72 : 48, tab++);
            r.properties.Put("Text", Variant(std::string(positions[i])));
            r.properties.Put("AlignPicture", Variant(std::int32_t{i}));
            r.properties.Put("UseMaskColor", Variant(true));
            const auto bmp = DemoPictureBmp(pictures[i]);
            r.properties.Put("Picture", com::PictureVariant(gdi::LoadPictureFromBytes(bmp)));
            controls.push_back(std::move(r));
        }
        // All five stand in one row, so y moves once, past the tallest (72) and a gap of 8.
        y += 80;
    }

    if (s.progressBox) {
        out.captions.push_back({"ProgressBox", 10, y, 200, 18});
        y += 24;
        const char* styles[] = {"Linear", "Gaussian", "Gaussian\u00B2"};
        for (int i = 0; i < 3; ++i) {
            auto r = Control("Tavelo.ProgressBox", "ProgressBox" + std::to_string(i + 1), 10, y,
                             440, 26, tab++);
            // As with the pictures above, the index is the property's value, and `styles` must
            // keep the same order.
            r.properties.Put("GradientStyle", Variant(std::int32_t{i}));
            r.properties.Put("Text", Variant(std::string(styles[i])));
            r.properties.Put("StartColor", Variant(std::int32_t{0x00C08000}));
            r.properties.Put("FinishColor", Variant(std::int32_t{0x000060FF}));
            controls.push_back(std::move(r));
            y += 34;
        }
    }
    return out;
}

// The log pane: the latest events, newest last.
class LogPane {
  public:
    // The label is borrowed and must stay alive for as long as lines are added.
    explicit LogPane(ui::Label& label) : label_(&label) {}
    void Add(const std::string& line) {
        lines_.push_back(line);
        // One line comes in at a time, so dropping one is enough: the 35th line pushes out the
        // first.
        if (lines_.size() > LogLines) lines_.pop_front();
        std::string text = "Events\n";
        for (const auto& l : lines_)
            text += l + "\n";
        // The caption is rebuilt whole each time; the heading is not kept in lines_ and so never
        // scrolls away.
        label_->setCaption(text);
    }

  private:
    ui::Label* label_;
    std::deque<std::string> lines_;
};

} // namespace

DemoSections AvailableSections() {
    // Filled by position, so the order must match the fields of DemoSections.
    return {Creatable("Tavelo.DateBox"), Creatable("Tavelo.CommandBox"),
            Creatable("Tavelo.ProgressBox")};
}

persist::FormRecord DemoFormRecord(const DemoSections& sections) {
    return BuildLayout(sections).form;
}

void OpenDemo(FormSession& session) {
    // Kept whole rather than just its form, since the captions are needed after the form is open.
    const Layout layout = BuildLayout(AvailableSections());
    session.Open(layout.form);
    ui::Form& form = session.Form().Form();
    for (const Caption& c : layout.captions) {
        auto& label = form.Add<ui::Label>();
        label.Move(c.x * Twips, c.y * Twips, c.w * Twips, c.h * Twips);
        label.setCaption(c.text);
        label.setVisible(true);
    }
    auto& log = form.Add<ui::Label>();
    log.Move(LogLeft * Twips, 10 * Twips, LogWidth * Twips, (FormHeight - 20) * Twips);
    log.setBorderStyle(1);
    log.setWordWrap(false);
    log.setUseMnemonic(false);
    log.setVisible(true);
    // Held by shared pointer because the callback must be copyable; the pane then lives as long as
    // a copy of the callback does.
    auto pane = std::make_shared<LogPane>(log);
    session.OnEventText = [pane](const std::string& line) { pane->Add(line); };
    session.Script().RunText(DemoHandlersScript(), "demo.lua");
    // Lets messages already queued be handled before the caller goes on to scripts or a
    // screenshot.
    platform::ui::DoEvents();
}

} // namespace tavelo::host
