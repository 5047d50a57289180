/*
 * Edits a form held in a Container: selecting, placing, moving, sizing, deleting, copying and
 * undoing. Changes go through Edit, which compares the form's serialized text before and after and
 * keeps the old text as an undo step; Undo and Redo load such texts back. Because a load replaces
 * the form's contents, the selection holds names and indexes rather than pointers and is looked up
 * again through Control for each use. Coordinates are twips, snapped to the grid and summed in 64
 * bits, so that extreme values saturate instead of overflowing.
 */
#include "host/Designer.h"

#include "platform/automation/RuntimeError.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <limits>

namespace tavelo::host {

namespace control = platform::control;
namespace persist = platform::persist;
namespace ui = platform::ui;

namespace {

constexpr std::int64_t Cell = Designer::Grid; // in 64 bits, for sums that may pass 32

std::int32_t Clamped(std::int64_t v) noexcept {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The grid line at or below v.
std::int64_t GridFloor(std::int64_t v) noexcept {
    // Integer division rounds towards zero, so negative values are first shifted down by a cell
    // less one. With a cell of 100, -1 gives -100 and -100 stays -100.
    return (v >= 0 ? v : v - (Cell - 1)) / Cell * Cell;
}

// A near edge (left or top) that keeps the far edge, `size` beyond it, inside 32 bits.
std::int32_t KeepingFarEdge(std::int32_t edge, std::int32_t size) noexcept {
    // Rounded down to a grid line, so an edge pushed back by the limit is still on the grid.
    return Clamped(std::min<std::int64_t>(edge, GridFloor(std::int64_t{INT32_MAX} - size)));
}

// A size changed by `by` and snapped, never below a grid cell, its far edge past `edge`
// inside 32 bits. Unchanged when `by` is 0.
std::int32_t SizedBy(std::int32_t edge, std::int32_t size, std::int32_t by) noexcept {
    if (by == 0) return size; // the other side stays as it is
    // Clamped before snapping, so shrinking past nothing gives one cell and not a negative size.
    const std::int64_t v = std::clamp<std::int64_t>(std::int64_t{size} + by, Cell, INT32_MAX);
    const std::int64_t sized = std::max(Cell, std::int64_t{Designer::Snap(Clamped(v))});
    const std::int64_t room = std::int64_t{INT32_MAX} - edge;
    // When the snapped size does not fit, the largest whole number of cells that does is used;
    // with less than one cell of room, the room itself.
    return Clamped(sized <= room ? sized : std::max(GridFloor(room), std::min(Cell, room)));
}

// A near edge moved by `by` and snapped, on a grid line at least a grid cell before `far`.
std::int32_t EdgeMovedBy(std::int32_t edge, std::int32_t far, std::int32_t by) noexcept {
    if (by == 0) return edge;
    const std::int32_t moved = Designer::Snap(Clamped(std::int64_t{edge} + by));
    // With a cell of 100 and `far` at 950, the edge stops at 800: 850 is the last place a cell
    // away, and 800 the grid line below it.
    return Clamped(std::min<std::int64_t>(moved, GridFloor(std::int64_t{far} - Cell)));
}

} // namespace

Designer::Designer(control::Container& form) : form_(&form) {
    form.setScaleMode(ui::ScaleMode::Twips);
    form.SetUserMode(false);
    // Taken after the two settings above, so whatever they change in the text belongs to the
    // starting state and is not taken for an edit.
    saved_ = Text();
}

std::int32_t Designer::Snap(std::int32_t twips) noexcept {
    // Nearest grid line, halves away from zero, in 64 bits so no value overflows.
    const std::int64_t v = twips;
    // Adding half a cell away from zero before the division rounds to the nearest line. With a
    // grid of 100, 149 gives 100, 150 gives 200 and -150 gives -200.
    const std::int64_t cells = (v >= 0 ? v + Grid / 2 : v - Grid / 2) / Grid;
    const std::int64_t snapped = cells * Grid;
    // The limits are the outermost grid lines inside 32 bits, so even a clamped value lies on the
    // grid.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(snapped, std::numeric_limits<std::int32_t>::min() / Grid * Grid,
                                 std::numeric_limits<std::int32_t>::max() / Grid * Grid));
}

control::SitedControl& Designer::Control(const ControlId& id) const {
    control::SitedControl* c = id.index ? form_->Find(id.name, *id.index) : form_->Find(id.name);
    // The index is compared as well, so that an element of a control array is not accepted for an
    // id that carries no index.
    if (!c || c->Index() != id.index)
        throw platform::automation::RuntimeError(
            platform::automation::ErrorNumber::InvalidProcedureCall, "no control " + id.name);
    return *c;
}

void Designer::Select(const ControlId& id, bool extend) {
    // Called for its exception only: an unknown id leaves the selection as it was.
    Control(id);
    auto at = std::find(selection_.begin(), selection_.end(), id);
    if (!extend) {
        selection_ = {id};
    } else if (at != selection_.end()) {
        // Extending onto a control that is already selected takes it out again.
        selection_.erase(at);
    } else {
        selection_.push_back(id);
    }
}

std::string Designer::Text() const {
    return persist::SerializeForm(form_->Save());
}

template <class F> void Designer::Edit(F change) {
    // Runs `change` as one undoable step, all or nothing. If it throws, the form is loaded back
    // from the text and the exception goes on to the caller.
    std::string before = Text();
    // Saved apart from the text, which does not hold it. Restore drops ids that no longer exist,
    // but cannot bring back ones that `change` removed.
    const auto selection = selection_;
    try {
        change();
    } catch (...) {
        Restore(before);
        selection_ = selection;
        throw;
    }
    // A change without effect, such as setting a property to the value it has, adds no undo step
    // and keeps the redo steps.
    if (Text() == before) return;
    undo_.push_back(std::move(before));
    // The redo steps led on from a state that this edit has just left.
    redo_.clear();
}

void Designer::SetProperty(std::string_view name, const platform::automation::Variant& value) {
    Edit([&] {
        for (const ControlId& id : selection_) {
            control::SitedControl& c = Control(id);
            // Controls without the property are passed over, so a mixed selection can be set at
            // once. If one control refuses the value, Edit takes back the ones already set.
            if (c.Object().TypeInfo().FindMember(name)) c.Set(name, value);
        }
    });
}

void Designer::Apply(const std::function<void()>& change) {
    // However much `change` does, it becomes a single undo step.
    Edit([&] { change(); });
}

void Designer::Save(const std::filesystem::path& path) {
    // One record serves both the file and saved_, so the two cannot differ. saved_ is set last: a
    // write that throws leaves the form marked against the earlier save.
    const persist::FormRecord record = form_->Save();
    persist::WriteFormFile(path, record);
    saved_ = persist::SerializeForm(record);
}

void Designer::Restore(const std::string& text) {
    form_->Load(persist::ParseForm(text));
    // Ids that the loaded form does not have are dropped, so later edits do not fail on them in
    // Control.
    std::erase_if(selection_, [&](const ControlId& id) {
        control::SitedControl* c =
            id.index ? form_->Find(id.name, *id.index) : form_->Find(id.name);
        return !c || c->Index() != id.index;
    });
}

void Designer::Step(std::vector<std::string>& from, std::vector<std::string>& to) {
    if (from.empty()) return;
    // The present state is taken before the load replaces it. The stacks change only after Restore
    // has returned, so a load that throws costs no step.
    std::string now = Text();
    Restore(from.back());
    from.pop_back();
    to.push_back(std::move(now));
}

void Designer::Undo() {
    Step(undo_, redo_);
}

void Designer::Redo() {
    Step(redo_, undo_);
}

std::string Designer::FreeName(std::string_view progId) const {
    // "Tavelo.DateBox" gives the base "DateBox", then DateBox1, DateBox2 and so on until a name is
    // free; a gap left by a deleted control is used again.
    const auto dot = progId.rfind('.');
    const std::string base(dot == std::string_view::npos ? progId : progId.substr(dot + 1));
    for (int n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (!form_->Find(name)) return name;
    }
}

std::int32_t Designer::FreeIndex(std::string_view name) const {
    // One past the highest index in use: with 0 and 3 taken the result is 4, and gaps are not
    // filled. A name without indexed controls starts at 0.
    std::int32_t next = 0;
    for (const auto& c : form_->Controls())
        if (c->Index() && platform::com::EqualsNoCase(c->Name(), name))
            next = std::max(next, *c->Index() + 1);
    return next;
}

Designer::ControlId Designer::Place(std::string_view progId, std::int32_t left, std::int32_t top) {
    ControlId id;
    Edit([&] {
        id.name = FreeName(progId);
        form_->AddControl(progId, id.name, Snap(left), Snap(top));
        // A new control starts from its class defaults, which a load may adjust (a DateBox
        // lowers its MaxDate); taking it through its own text once shows what the file will
        // give back, and keeps undo, redo and the unsaved mark byte for byte.
        Restore(Text());
        selection_ = {id};
    });
    return id;
}

void Designer::Move(std::int32_t dx, std::int32_t dy) {
    Edit([&] {
        for (const ControlId& id : selection_) {
            control::SitedControl& c = Control(id);
            const auto& e = c.ExtenderProperties();
            // The new position is snapped, not the distance, so a control off the grid lands on
            // it: with a grid of 100, left 130 moved by 100 becomes 200. The size is passed on
            // unchanged.
            c.Move(KeepingFarEdge(Snap(Clamped(std::int64_t{e.left} + dx)), e.width),
                   KeepingFarEdge(Snap(Clamped(std::int64_t{e.top} + dy)), e.height), e.width,
                   e.height);
        }
    });
}

void Designer::Size(std::int32_t dw, std::int32_t dh) {
    Resize(0, 0, dw, dh);
}

void Designer::Resize(std::int32_t dLeft, std::int32_t dTop, std::int32_t dRight,
                      std::int32_t dBottom) {
    Edit([&] {
        for (const ControlId& id : selection_) {
            control::SitedControl& c = Control(id);
            const auto& e = c.ExtenderProperties();
            // The far edges are worked out from the old position, because a near edge that moves
            // must leave them in place.
            const std::int64_t right = std::int64_t{e.left} + e.width;
            const std::int64_t bottom = std::int64_t{e.top} + e.height;
            const std::int32_t left = EdgeMovedBy(e.left, Clamped(right), dLeft);
            const std::int32_t top = EdgeMovedBy(e.top, Clamped(bottom), dTop);
            // Moving the left edge decides the width alone, and dRight is then ignored. With a
            // grid of 100, left 100 and width 250, a dLeft of 100 gives left 200 and width 150,
            // with the right edge still at 350. Height works the same way.
            const std::int32_t width =
                dLeft ? Clamped(right - left) : SizedBy(e.left, e.width, dRight);
            const std::int32_t height =
                dTop ? Clamped(bottom - top) : SizedBy(e.top, e.height, dBottom);
            c.Move(left, top, width, height);
        }
    });
}

void Designer::SizeForm(std::int32_t width, std::int32_t height) {
    // Never smaller than one grid cell either way, also for zero or negative sizes.
    Edit([&] { form_->SetSize(std::max(Grid, Snap(width)), std::max(Grid, Snap(height))); });
}

void Designer::SelectAll() {
    selection_.clear();
    for (const auto& c : form_->Controls())
        selection_.push_back({c->Name(), c->Index()});
}

void Designer::SelectArea(Rect area, bool extend) {
    // A rectangle may be dragged in any direction, so its corners are put in order first.
    if (area.left > area.right) std::swap(area.left, area.right);
    if (area.top > area.bottom) std::swap(area.top, area.bottom);
    if (!extend) selection_.clear();
    for (const auto& c : form_->Controls()) {
        ControlId id{c->Name(), c->Index()};
        const Rect r = Bounds(id);
        // Touching is enough: a control whose edge lies exactly on the area's edge is taken.
        const bool meets = r.left <= area.right && area.left <= r.right && r.top <= area.bottom &&
                           area.top <= r.bottom;
        // Extending here only adds; unlike Select, it does not take out what is already selected.
        if (meets && std::find(selection_.begin(), selection_.end(), id) == selection_.end())
            selection_.push_back(std::move(id));
    }
}

Designer::Rect Designer::Bounds(const ControlId& id) const {
    const auto& e = Control(id).ExtenderProperties();
    return {e.left, e.top, Clamped(std::int64_t{e.left} + e.width),
            Clamped(std::int64_t{e.top} + e.height)};
}

std::optional<Designer::ControlId> Designer::ControlAt(std::int32_t x, std::int32_t y) const {
    // Later controls lie on top of earlier ones.
    const auto controls = form_->Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        ControlId id{(*it)->Name(), (*it)->Index()};
        const Rect r = Bounds(id);
        // The right and bottom edges are left out, so of two controls side by side only one claims
        // a point on their common edge.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return id;
    }
    return std::nullopt;
}

bool Designer::Key(int virtualKey, bool shift) {
    std::int32_t dx = 0, dy = 0;
    switch (virtualKey) {
    case ui::VK_LEFT:
        dx = -Grid;
        break;
    case ui::VK_RIGHT:
        dx = Grid;
        break;
    case ui::VK_UP:
        dy = -Grid;
        break;
    case ui::VK_DOWN:
        dy = Grid;
        break;
    default:
        // Tells the caller that the key was not used. An arrow key counts as used even when
        // nothing is selected.
        return false;
    }
    if (shift)
        Size(dx, dy);
    else
        Move(dx, dy);
    return true;
}

void Designer::Delete() {
    Edit([&] {
        for (const ControlId& id : selection_)
            form_->RemoveControl(Control(id));
        // Cleared inside the edit, so if a removal throws, the controls and the selection both
        // come back.
        selection_.clear();
    });
}

void Designer::Copy() {
    // An empty selection therefore empties the clipboard. Records are copied rather than ids, so
    // they can still be pasted after their controls are deleted.
    clipboard_.clear();
    const persist::FormRecord saved = form_->Save();
    for (const ControlId& id : selection_)
        for (const auto& r : saved.controls)
            if (r.index == id.index && platform::com::EqualsNoCase(r.name, id.name))
                clipboard_.push_back(r);
}

void Designer::Paste() {
    if (clipboard_.empty()) return;
    Edit([&] {
        std::vector<ControlId> pasted;
        // Taken by value: the clipboard keeps the original name and position, so a second paste
        // lands on the first one and not a cell further.
        for (persist::ControlRecord r : clipboard_) {
            // An element of a control array stays in its array under the next index; any other
            // control gets a new name.
            if (r.index)
                r.index = FreeIndex(r.name);
            else
                r.name = FreeName(r.progId);
            r.extender.left = KeepingFarEdge(Snap(Clamped(std::int64_t{r.extender.left} + Grid)),
                                             r.extender.width);
            r.extender.top = KeepingFarEdge(Snap(Clamped(std::int64_t{r.extender.top} + Grid)),
                                            r.extender.height);
            // The count of controls already there puts the new one last in the tab order: with
            // five, numbered 0 to 4, it gets 5.
            r.extender.tabIndex = static_cast<std::int32_t>(form_->Controls().size());
            // Loaded before the next record is looked at, so FreeName and FreeIndex see it and do
            // not give out the same id twice.
            form_->LoadControl(r);
            pasted.push_back({r.name, r.index});
        }
        selection_ = std::move(pasted);
    });
}

} // namespace tavelo::host
