/*
 * Shows the properties of the designer's selection in a grid and edits them through a text field,
 * a list, a colour panel or a property page. rows_ holds the collected properties; shown_ maps
 * each grid row to an index in rows_, or to -1 for a group header; editing_ is the index being
 * edited. SelectionChanged collects the rows and Fill lays them out; Edit opens the editor for the
 * row's type, and Commit writes the value and has Edited collect and fill again. Replacing rows_
 * makes the indexes and references into it stale, so editors are closed before that happens.
 */
#include "host/PropertyBrowser.h"

#include "platform/automation/RuntimeError.h"
#include "platform/control/PropertyDialog.h"
#include "platform/control/StandardPages.h"
#include "platform/gdi/CodePage.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <map>
#include <optional>

namespace tavelo::host {

namespace automation = platform::automation;
namespace com = platform::com;
namespace control = platform::control;
namespace ui = platform::ui;
using automation::Variant;
using control::PlaceOn;

namespace {

// Pixels: the tab row, the help text under the grid, the most rows a drop-down shows.
constexpr int TabHeight = 20, DescriptionHeight = 48, ChoiceRows = 8;
// A colour with this bit set names a system colour, and its remaining bits are the position in
// lstSystemColors: 0x80000005 is item 5.
constexpr std::uint32_t SystemColorBit = 0x80000000u;

// The pane is handed to the parent before it is returned, so the widgets are placed on a control
// that already belongs to the form.
std::shared_ptr<control::PaintedBox> MakePane(ui::Form& parent) {
    auto pane = std::make_shared<control::PaintedBox>("PropertyBrowser");
    pane->setName("picPropertyBrowser");
    parent.AdoptChild(pane);
    pane->setVisible(true);
    return pane;
}

// The widgets hold text in the system code page, as every text call of the platform takes
// it; properties and the type library hold UTF-8.
std::string Shown(const std::string& utf8) {
    return platform::gdi::Utf8ToSystemCodePage(utf8);
}

// The colour a colour row holds, when it holds one.
std::optional<std::uint32_t> ColorOf(const PropertyRow& row) {
    if (row.type.base != com::BaseType::OleColor || row.mixed) return std::nullopt;
    try {
        return static_cast<std::uint32_t>(com::CoerceTo(row.value, row.type).ToLong());
    } catch (const automation::RuntimeError&) {
        // A value that does not convert leaves the row without a swatch instead of failing the
        // whole fill.
        return std::nullopt;
    }
}

// Ignores case for ASCII letters; other characters compare by their bytes.
bool ByName(const PropertyRow& a, const PropertyRow& b) {
    return com::LowerAscii(a.name) < com::LowerAscii(b.name);
}

} // namespace

// The widgets are placed on pane_, and three of them on picColors, so the class has to declare
// pane_ before the widgets and picColors before its children: members are initialized in
// declaration order.
PropertyBrowser::PropertyBrowser(ui::Form& parent, Designer& designer,
                                 const com::TypeLibrary& types)
    : pane_(MakePane(parent)),
      tabView(PlaceOn<control::TabStrip>(*pane_, "tabView", 0, 0, 0, TabHeight)),
      grdProperties(PlaceOn<control::PropertyGrid>(*pane_, "grdProperties", 0, TabHeight, 0, 0)),
      lblDescription(control::PlaceLabel(*pane_, "lblDescription", "", 2, 0, 0, 0)),
      txtValue(PlaceOn<ui::TextBox>(*pane_, "txtValue", 0, 0, 0, 0)),
      lstChoices(PlaceOn<control::ItemList>(*pane_, "lstChoices", 0, 0, 0, 0)),
      picColors(PlaceOn<control::PaintedBox>(*pane_, "picColors", 0, 0, 172, 150)),
      tabColors(PlaceOn<control::TabStrip>(picColors, "tabColors", 2, 2, 168, 18)),
      grdColors(PlaceOn<control::ColorGrid>(picColors, "grdColors", 2, 22, 168, 126)),
      lstSystemColors(PlaceOn<control::ItemList>(picColors, "lstSystemColors", 2, 22, 168, 126)),
      parent_(&parent), designer_(&designer), types_(&types) {
    tabView.setCaptions({"Alphabetic", "Categorized"});
    // Set before OnSelect is assigned, so choosing the first view cannot run the handler below
    // while the rest is still being set up.
    tabView.setCurrent(static_cast<int>(View::Categorized));
    tabView.OnSelect = [this] {
        CloseEditors();
        // The current property stays current across the change of view. Its grid row differs
        // between the views, so it is carried over by name; a header gives an empty name and Fill
        // then picks the first property.
        const int at = grdProperties.Current();
        const int row = at >= 0 ? shown_[static_cast<std::size_t>(at)] : -1;
        Fill(row >= 0 ? rows_[static_cast<std::size_t>(row)].name : std::string());
    };
    lblDescription.setWordWrap(true);
    // An ampersand in a name or help text is shown as such and not taken as the mark of an access
    // key.
    lblDescription.setUseMnemonic(false);
    txtValue.setBorderStyle(0);
    tabColors.setCaptions({"Palette", "System"});
    lstSystemColors.setItems(control::SystemColorNames());
    // Visibility is what tells whether an edit is open, so the editors start hidden.
    for (ui::Control* editor :
         {static_cast<ui::Control*>(&txtValue), static_cast<ui::Control*>(&lstChoices),
          static_cast<ui::Control*>(&picColors), static_cast<ui::Control*>(&lstSystemColors)})
        editor->setVisible(false);

    grdProperties.OnSelect = [this] { Describe(); };
    grdProperties.OnEdit = [this](int row) { Edit(row); };
    // Folded groups are kept by their header's text.
    grdProperties.OnToggle = [this](int row) {
        CloseEditors();
        // Copied, because Fill replaces the grid's rows. This is the displayed text, the same form
        // Fill looks up in folded_.
        const std::string name = grdProperties.Rows()[static_cast<std::size_t>(row)].name;
        // erase returns 0 when the name was not there, so the two calls together toggle it.
        if (!folded_.erase(name)) folded_.insert(name);
        Fill({});
        // Fill moved the current row to a property; this puts it back on the toggled header.
        // Testing for -1 keeps a property with the same name as its group from matching.
        for (int i = 0; i < static_cast<int>(shown_.size()); ++i)
            if (shown_[static_cast<std::size_t>(i)] < 0 &&
                grdProperties.Rows()[static_cast<std::size_t>(i)].name == name)
                grdProperties.setCurrent(i);
    };
    // A press elsewhere in the grid ends a text edit by applying it, as leaving the field does.
    grdProperties.OnPress = [this, press = grdProperties.OnPress](int x, int y) {
        if (txtValue.Visible())
            CommitText();
        else
            CloseEditors();
        // The grid's own handler, saved in the capture before it was replaced. It runs last, so
        // the press acts on the rows as they stand after the edit was applied.
        press(x, y);
    };
    // An editor stands under the value it edits, so it cannot stay when the rows scroll: it
    // ends as a press elsewhere in the grid would end it (typed text applied), and the grid
    // stays where it was scrolled to.
    grdProperties.OnScroll = [this] {
        // Also ends the nested call when the refill or setTopIndex below scrolls the grid again:
        // the editors are hidden by then.
        if (!Editing()) return;
        // Read before the edit is applied, because the refill sets rows and current row anew and
        // may scroll.
        const int top = grdProperties.TopIndex();
        if (txtValue.Visible())
            CommitText();
        else
            CloseEditors();
        grdProperties.setTopIndex(top);
    };
    grdProperties.OnKeyDown = [this](int& KeyCode, int) {
        // Escape is swallowed just while an editor is open; otherwise the key keeps its code and
        // passes on.
        if (KeyCode == ui::VK_ESCAPE && Editing()) {
            KeyCode = 0;
            CloseEditors();
        }
    };

    // Typing is not lost when the keyboard goes elsewhere (the form, another pane): leaving
    // the field applies it, as a press elsewhere in the grid does.
    txtValue.OnLostFocus = [this] {
        // CloseEditors hides the field before it moves the focus, so this test is what keeps a
        // cancelled edit from being applied.
        if (txtValue.Visible()) CommitText();
    };
    txtValue.OnKeyDown = [this](int& KeyCode, int) {
        if (KeyCode == ui::VK_RETURN) {
            KeyCode = 0;
            CommitText();
        } else if (KeyCode == ui::VK_ESCAPE) {
            KeyCode = 0;
            CloseEditors();
        }
    };

    // Lists pick on a press or Enter; the arrow keys only move through them.
    auto picking = [this](control::ItemList& list, auto pick) {
        list.OnPress = [&list, pick, press = list.OnPress](int x, int y) {
            // The list's own handler goes first, as it moves ListIndex to the pressed line; the
            // pick then reads it. A negative index means no item is selected and nothing is
            // picked.
            press(x, y);
            if (list.ListIndex() >= 0) pick(static_cast<std::size_t>(list.ListIndex()));
        };
        list.OnKeyDown = [this, &list, pick](int& KeyCode, int) {
            if (KeyCode == ui::VK_RETURN && list.ListIndex() >= 0) {
                KeyCode = 0;
                pick(static_cast<std::size_t>(list.ListIndex()));
            } else if (KeyCode == ui::VK_ESCAPE) {
                KeyCode = 0;
                CloseEditors();
            }
        };
    };
    picking(lstChoices, [this](std::size_t i) {
        // Both bounds are tested against the present rows and choices, so a pick that no longer
        // matches them is ignored.
        if (editing_ < rows_.size() && i < Choices(rows_[editing_], *types_).size())
            Commit(ChoiceValue(rows_[editing_], i, *types_));
    });
    picking(lstSystemColors, [this](std::size_t i) {
        // Item 5 gives 0x80000005. The value is stored as a signed Long and is therefore negative,
        // here -2147483643; ColorOf casts it back to unsigned.
        Commit(Variant(static_cast<std::int32_t>(SystemColorBit | static_cast<std::uint32_t>(i))));
    });
    grdColors.OnPick = [this](std::uint32_t rgb) {
        Commit(Variant(static_cast<std::int32_t>(rgb)));
    };
    tabColors.OnSelect = [this] {
        // The palette and the system list fill the same rectangle, so exactly one is shown. Tab 1
        // is "System".
        const bool system = tabColors.Current() == 1;
        grdColors.setVisible(!system);
        lstSystemColors.setVisible(system);
        if (system && lstSystemColors.CanFocusNow()) lstSystemColors.SetFocus();
    };
}

PropertyBrowser::~PropertyBrowser() {
    txtValue.OnLostFocus = {}; // no edit is applied while the pane is taken down
    // Parent is null when the pane has already been detached, and there is nothing to remove it
    // from.
    if (ui::Window* parent = pane_->Parent()) parent->RemoveChild(*pane_);
}

// Takes pixels. The pane is placed in the parent's units, so at 15 units per pixel a left of 10
// becomes 150, while the widgets inside it are placed in pixels. Open editors are closed first,
// because they are positioned against a cell that is about to move.
void PropertyBrowser::Move(int left, int top, int width, int height) {
    CloseEditors();
    const double k = parent_->UnitsPerPixel();
    pane_->Move(left * k, top * k, std::max(0, width) * k, std::max(0, height) * k);
    const int w = std::max(0, width), h = std::max(0, height);
    tabView.Move(0, 0, w, TabHeight);
    // The grid gets what the tab row and the help text leave: of 300 pixels, 300 - 20 - 48 = 232,
    // and the label starts at 20 + 232 + 2 = 254. Below 68 pixels the grid's height is 0 rather
    // than negative.
    const int gridHeight = std::max(0, h - TabHeight - DescriptionHeight);
    grdProperties.Move(0, TabHeight, w, gridHeight);
    lblDescription.Move(2, TabHeight + gridHeight + 2, std::max(0, w - 4),
                        std::max(0, DescriptionHeight - 4));
}

void PropertyBrowser::SelectionChanged() {
    // Closes without applying: text still in the field belongs to the old selection, and editing_
    // would point into the new rows.
    CloseEditors();
    try {
        rows_ = CollectRows(*designer_, *types_);
    } catch (const automation::RuntimeError&) {
        rows_.clear(); // a selection naming a control the form no longer has lists nothing
    }
    Fill({});
}

// Rebuilds the grid and shown_ from rows_ in the current view. keep names the property that should
// be current afterwards; when it is empty, gone or inside a folded group, the first visible
// property takes its place.
void PropertyBrowser::Fill(std::string_view keep) {
    std::vector<std::size_t> order(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indexes are sorted and not the rows, so editing_ and shown_ can refer to positions in rows_.
    // The sort is stable: names that differ just in case keep the order they were collected in.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return ByName(rows_[a], rows_[b]); });

    std::vector<control::GridRow> grid;
    shown_.clear();
    auto add = [&](std::size_t i) {
        const PropertyRow& r = rows_[i];
        control::GridRow g;
        g.name = Shown(r.name);
        g.value = Shown(r.text);
        g.readOnly = r.readOnly;
        // Fonts and pictures are edited in a property page, so their rows are marked for a dialog
        // unless they are read-only.
        g.dialog = !r.readOnly &&
                   (r.type.base == com::BaseType::Font || r.type.base == com::BaseType::Picture);
        g.swatch = ColorOf(r);
        grid.push_back(std::move(g));
        // Each push to grid is paired with one to shown_, here and for the headers below; the two
        // must stay the same length for a grid row to index shown_.
        shown_.push_back(static_cast<int>(i));
    };
    if (CurrentView() == View::Alphabetic) {
        for (std::size_t i : order)
            add(i);
    } else {
        // Groups in alphabetic order, each with its properties in alphabetic order.
        std::map<std::string, std::vector<std::size_t>> groups;
        for (std::size_t i : order) {
            const std::string& c = rows_[i].category;
            // Properties without a category are gathered under MiscCategory. Going through the
            // sorted order leaves every group sorted as well.
            groups[c.empty() ? std::string(MiscCategory) : c].push_back(i);
        }
        std::vector<std::string> names;
        for (const auto& [name, members] : groups)
            names.push_back(name);
        // The map orders its keys by bytes, which puts "Zoom" before "appearance"; this sort
        // ignores the case of ASCII letters.
        std::stable_sort(names.begin(), names.end(),
                         [](const std::string& a, const std::string& b) {
                             return com::LowerAscii(a) < com::LowerAscii(b);
                         });
        for (const std::string& name : names) {
            control::GridRow header;
            header.name = Shown(name);
            header.header = true;
            header.folded = folded_.count(header.name) != 0;
            // Kept apart because header is moved from on the next line. A folded group still shows
            // its header but adds none of its properties.
            const bool folded = header.folded;
            grid.push_back(std::move(header));
            shown_.push_back(-1);
            if (!folded)
                for (std::size_t i : groups[name])
                    add(i);
        }
    }
    // shown_ is complete by now, so a selection handler that the grid may run from here on finds a
    // matching entry for its row.
    grdProperties.setRows(std::move(grid));
    int current = keep.empty() ? -1 : GridRowOf(keep);
    // Headers are passed over. If all groups are folded there is no property to choose and current
    // stays -1.
    if (current < 0)
        for (std::size_t i = 0; i < shown_.size() && current < 0; ++i)
            if (shown_[i] >= 0) current = static_cast<int>(i);
    grdProperties.setCurrent(current);
    Describe();
}

// Compares the UTF-8 name in rows_, not the converted text in the grid. A property in a folded
// group has no grid row and gives -1.
int PropertyBrowser::GridRowOf(std::string_view property) const {
    for (std::size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i] >= 0 && rows_[static_cast<std::size_t>(shown_[i])].name == property)
            return static_cast<int>(i);
    return -1;
}

void PropertyBrowser::Describe() {
    const int at = grdProperties.Current();
    const int row = at >= 0 ? shown_[static_cast<std::size_t>(at)] : -1;
    // A header or an empty grid clears the text, so no description of an earlier property is left
    // standing.
    if (row < 0) {
        lblDescription.setCaption("");
        return;
    }
    const PropertyRow& r = rows_[static_cast<std::size_t>(row)];
    lblDescription.setCaption(Shown(r.help.empty() ? r.name : r.name + "\n" + r.help));
}

bool PropertyBrowser::HasFocus() const noexcept {
    return grdProperties.HasFocus() || txtValue.HasFocus() || lstChoices.HasFocus() ||
           lstSystemColors.HasFocus() || tabView.HasFocus();
}

bool PropertyBrowser::Editing() const noexcept {
    // lstSystemColors needs no test of its own: it sits inside picColors and can be seen just
    // while that panel is open.
    return txtValue.Visible() || lstChoices.Visible() || picColors.Visible();
}

void PropertyBrowser::CloseEditors() {
    // Asked before hiding, since a hidden control may no longer have the focus. The grid takes the
    // focus back just when an editor held it, so closing does not draw it away from another pane.
    const bool hadFocus =
        txtValue.HasFocus() || lstChoices.HasFocus() || lstSystemColors.HasFocus();
    // Hidden before the focus moves, so that the field's leaving applies nothing here.
    txtValue.setVisible(false);
    lstChoices.setVisible(false);
    picColors.setVisible(false);
    if (hadFocus && grdProperties.CanFocusNow()) grdProperties.SetFocus();
}

// Ignores rows out of range, headers and read-only properties, and sets editing_ once those tests
// are passed. The editors place themselves by the grid's current row, so gridRow has to be the
// current one.
void PropertyBrowser::Edit(int gridRow) {
    CloseEditors();
    if (gridRow < 0 || gridRow >= static_cast<int>(shown_.size())) return;
    const int row = shown_[static_cast<std::size_t>(gridRow)];
    if (row < 0) return;
    const PropertyRow& r = rows_[static_cast<std::size_t>(row)];
    if (r.readOnly) return;
    editing_ = static_cast<std::size_t>(row);
    switch (r.type.base) {
    case com::BaseType::Boolean:
    case com::BaseType::Enum:
        EditChoices(r);
        break;
    case com::BaseType::OleColor:
        EditColor(r);
        break;
    case com::BaseType::Font:
    case com::BaseType::Picture:
        EditInPage(r);
        break;
    default:
        EditText(r);
    }
}

// Works in pane pixels: the cell is relative to the grid, so the grid's own position is added.
void PropertyBrowser::PlaceUnder(ui::Control& editor, int width, int height) {
    const ui::RECT cell = grdProperties.ValueRect(grdProperties.Current());
    const int paneWidth = pane_->PixelWidth(), paneHeight = pane_->PixelHeight();
    int x = grdProperties.X() + cell.left, y = grdProperties.Y() + cell.bottom;
    // Goes above the cell when there is no room below. In a pane 300 high with the cell from 240
    // to 256, an editor of 82 would end at 338, so it is put at 240 - 82 = 158.
    if (y + height > paneHeight) y = std::max(0, grdProperties.Y() + cell.top - height);
    // Shifts the editor left until it fits: 172 wide in a pane of 200, a cell at 90 gives 28. One
    // wider than the pane starts at 0.
    x = std::max(0, std::min(x, paneWidth - width));
    editor.Move(x, y, width, height);
    editor.setVisible(true);
    editor.BringToFront();
}

void PropertyBrowser::EditText(const PropertyRow& row) {
    const ui::RECT cell = grdProperties.ValueRect(grdProperties.Current());
    // The field lies inside the cell so that the grid lines around it stay visible: a cell of 100
    // by 16 gives a field of 96 by 14.
    txtValue.Move(grdProperties.X() + cell.left + 3, grdProperties.Y() + cell.top + 1,
                  std::max(0, static_cast<int>(cell.right - cell.left) - 4),
                  std::max(0, static_cast<int>(cell.bottom - cell.top) - 2));
    txtValue.setText(Shown(row.text));
    // The whole text is selected, so typing replaces it. The start is set first because the length
    // counts from it.
    txtValue.setSelStart(0);
    txtValue.setSelLength(static_cast<int>(txtValue.Text().size()));
    txtValue.setVisible(true);
    txtValue.BringToFront();
    // The focus is asked for after the field is shown, as a hidden control cannot take it.
    if (txtValue.CanFocusNow()) txtValue.SetFocus();
}

void PropertyBrowser::EditChoices(const PropertyRow& row) {
    std::vector<std::string> names;
    for (const std::string& name : Choices(row, *types_))
        names.push_back(Shown(name));
    // Between 1 and 8 lines: 20 names show 8, and an empty list still gets one. Counted before
    // names is moved into the list. With lines of 14 pixels, 8 rows make a list 8 * 14 + 2 = 114
    // high.
    const int rows = std::clamp(static_cast<int>(names.size()), 1, ChoiceRows);
    lstChoices.setItems(std::move(names));
    // A mixed selection has no common value, so nothing is marked and Enter picks nothing until
    // the user moves to an item.
    if (!row.mixed) lstChoices.Select(Shown(row.text));
    const ui::RECT cell = grdProperties.ValueRect(grdProperties.Current());
    PlaceUnder(lstChoices, static_cast<int>(cell.right - cell.left),
               rows * lstChoices.LineHeight() + 2);
    if (lstChoices.CanFocusNow()) lstChoices.SetFocus();
}

void PropertyBrowser::EditColor(const PropertyRow& row) {
    // A mixed or unreadable colour counts as 0, which opens the palette with no system colour
    // marked.
    const std::uint32_t color = ColorOf(row).value_or(0);
    const bool system = (color & SystemColorBit) != 0;
    lstSystemColors.setListIndex(system ? static_cast<int>(color & ~SystemColorBit) : -1);
    tabColors.setCurrent(system ? 1 : 0);
    // Set here as well as in the tab's handler, so the right half is shown even if setting the
    // current tab does not run that handler.
    grdColors.setVisible(!system);
    lstSystemColors.setVisible(system);
    // The panel keeps the size it was built with, whatever the width of the cell.
    PlaceUnder(picColors, picColors.PixelWidth(), picColors.PixelHeight());
    if (system && lstSystemColors.CanFocusNow()) lstSystemColors.SetFocus();
}

// Runs an edit and turns an exception into a message for the user. lastMessage_ is cleared first,
// so afterwards it is empty when the edit went through and otherwise holds the text shown.
template <class F> void PropertyBrowser::Refusing(F&& edit) {
    lastMessage_.clear();
    try {
        edit();
    } catch (const automation::RuntimeError& e) {
        lastMessage_ = control::RuntimeErrorMessage(e);
    } catch (const std::exception& e) { // not the runtime's own: shown as an invalid call
        lastMessage_ = control::RuntimeErrorMessage(
            automation::RuntimeError(automation::ErrorNumber::InvalidProcedureCall, e.what()));
    }
    // Shown after the catch blocks, when the failed edit has fully unwound, because the box runs
    // while the user reads it.
    if (!lastMessage_.empty()) control::ShowMessageBox(*parent_, "Properties", lastMessage_);
}

void PropertyBrowser::EditInPage(const PropertyRow& row) {
    // Copied, because row refers into rows_ and Edited replaces those.
    const std::string property = row.name;
    const bool font = row.type.base == com::BaseType::Font;
    Refusing([&] {
        std::vector<com::DispatchPtr> selection;
        // The page gets the objects of all selected controls, so one dialog edits them together.
        for (const Designer::ControlId& id : designer_->Selection())
            selection.push_back(designer_->Site(id).ObjectPtr());
        control::PropertyDialog dialog(
            selection,
            {std::string(font ? control::StandardFontPage : control::StandardPicturePage)});
        // The page opens with the property the user clicked already chosen; with no standard page
        // at that place the dialog still opens, just without that choice.
        if (control::StandardPage* page = dialog.StandardPageAt(0)) {
            if (auto* fonts = dynamic_cast<control::FontPropertyPage*>(page))
                fonts->lstProperties.Select(property);
            else if (auto* pictures = dynamic_cast<control::PicturePropertyPage*>(page))
                pictures->lstProperties.Select(property);
        }
        // The dialog shows its own errors; whatever it applied is one step of the history.
        designer_->Apply([&] { dialog.Show(); });
    });
    // Runs after a refusal too, since the dialog may have applied something before it failed.
    Edited(property);
}

void PropertyBrowser::CommitText() {
    // A hidden field means the edit has already ended, and an index past the rows means they have
    // changed; neither has anything to apply.
    if (!txtValue.Visible() || editing_ >= rows_.size()) return CloseEditors();
    const PropertyRow& row = rows_[editing_];
    // Leaving a field untouched changes nothing (a blank of a mixed value stays mixed).
    if (txtValue.Text() == Shown(row.text)) {
        CloseEditors();
        return;
    }
    // The value goes on as a string in UTF-8, the form properties use, whatever the property's
    // type.
    Commit(Variant(platform::gdi::SystemCodePageToUtf8(txtValue.Text())));
}

void PropertyBrowser::Commit(const Variant& value) {
    if (editing_ >= rows_.size()) return CloseEditors();
    const PropertyRow row = rows_[editing_]; // the refill replaces the rows
    // Closed before the value is set: if setting it fails, the message box takes the focus, and a
    // field still visible would then commit a second time.
    CloseEditors();
    Refusing([&] { SetRowValue(*designer_, row, value); });
    // Reached after a refusal as well, so the grid goes back to showing the value the property
    // really has.
    Edited(row.name);
}

// All rows are collected again and not just the edited one, because setting one property can
// change others. The edited property stays current by its name, and OnEdited runs last, when the
// grid is up to date.
void PropertyBrowser::Edited(const std::string& property) {
    try {
        rows_ = CollectRows(*designer_, *types_);
    } catch (const automation::RuntimeError&) {
        rows_.clear();
    }
    Fill(property);
    if (OnEdited) {
        auto edited = OnEdited; // the handler may replace itself
        edited();
    }
}

} // namespace tavelo::host
