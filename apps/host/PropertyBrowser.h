#pragma once
// The designer's property browser: a pane on the designer's form listing the properties of
// the selection (PropertyRows.h) in a grid, by category or alphabetically (two tabs above
// it), with the current property's help string beneath. Pressing a value edits it in place:
// typed text (Enter applies, Escape cancels, a press elsewhere in the grid applies), a
// drop-down of names for Booleans and enumerations, a colour picker (palette and system
// colours) for colours, the standard font or picture page for fonts and pictures. Each edit
// is one step of the designer's history; an edit the control refuses is shown as its runtime
// error number and text, and the value stays as it was. In the category view the properties
// that name no category are grouped under MiscCategory, and a press on a group's header
// folds or unfolds it. The grid scrolls by the wheel and its scroll bar; an open editor ends
// when it does (typed text is applied, as by a press elsewhere in the grid).
#include "host/Designer.h"
#include "host/PropertyRows.h"

#include "platform/com/TypeInfo.h"
#include "platform/control/PageWidgets.h"
#include "platform/control/PropertyGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextBox.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::host {

class PropertyBrowser {
    std::shared_ptr<platform::control::PaintedBox> pane_; // first: the widgets below lie on it

  public:
    PropertyBrowser(platform::ui::Form& parent, Designer& designer,
                    const platform::com::TypeLibrary& types);
    ~PropertyBrowser();
    PropertyBrowser(const PropertyBrowser&) = delete;
    PropertyBrowser& operator=(const PropertyBrowser&) = delete;

    void Move(int left, int top, int width, int height); // parent's pixels
    void SelectionChanged();        // refill from designer.Selection() / the form
    std::function<void()> OnEdited; // after an edit went through (or was refused)
    // True while the keyboard is the browser's (its grid, field or lists): keys the designer
    // takes for itself (Delete, arrows, Ctrl+Z) are then the browser's to handle.
    bool HasFocus() const noexcept;

    enum class View { Alphabetic, Categorized }; // the order of the tabs
    View CurrentView() const noexcept { return static_cast<View>(tabView.Current()); }
    void setView(View view) { tabView.setCurrent(static_cast<int>(view)); }

    // The properties listed, in interface order, and the grid row that shows one (-1 when
    // not shown: unknown, or in a folded group).
    const std::vector<PropertyRow>& Properties() const noexcept { return rows_; }
    int GridRowOf(std::string_view property) const;
    // The text of the last error shown ("" when none was).
    const std::string& LastMessage() const noexcept { return lastMessage_; }

    platform::control::TabStrip& tabView;
    platform::control::PropertyGrid& grdProperties;
    platform::ui::Label& lblDescription;
    // The in-place editors, shown one at a time over or under the value being edited.
    platform::ui::TextBox& txtValue;
    platform::control::ItemList& lstChoices;
    platform::control::PaintedBox& picColors; // the colour picker: tabs, palette, system list
    platform::control::TabStrip& tabColors;
    platform::control::ColorGrid& grdColors;
    platform::control::ItemList& lstSystemColors;

  private:
    void Fill(std::string_view keep);
    void Describe();
    void Edit(int gridRow);
    void EditText(const PropertyRow& row);
    void EditChoices(const PropertyRow& row);
    void EditColor(const PropertyRow& row);
    void EditInPage(const PropertyRow& row);
    // Places an editor under the value cell of the current row (above it when there is no room).
    void PlaceUnder(platform::ui::Control& editor, int width, int height);
    void CloseEditors();
    bool Editing() const noexcept;
    // Puts the value into the property being edited; refills and tells OnEdited either way.
    void Commit(const platform::automation::Variant& value);
    void CommitText();
    // Runs an edit; what it raises is shown as a runtime error and kept as LastMessage.
    template <class F> void Refusing(F&& edit);
    void Edited(const std::string& property);

    platform::ui::Form* parent_;
    Designer* designer_;
    const platform::com::TypeLibrary* types_;
    std::vector<PropertyRow> rows_;
    std::vector<int> shown_;       // grid row -> index into rows_, -1 for a group header
    std::set<std::string> folded_; // categories folded, by name
    std::size_t editing_ = 0;      // the row being edited, while an editor is open
    std::string lastMessage_;
};

} // namespace tavelo::host
