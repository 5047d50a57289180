#pragma once
// The form designer's model, without windows: a selection on a design-time form, placing a
// control at its class's default size, moving and sizing on the grid, deleting, copy and
// paste, and undo and redo of each edit. An edit is undone by restoring the form's saved
// text from before it, so undo gives back the form byte for byte.
#include "platform/automation/Variant.h"
#include "platform/control/Container.h"
#include "platform/persist/FormFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::host {

class Designer {
  public:
    static constexpr std::int32_t Grid = 120; // twips

    // Works on `form` (twips, design mode) for as long as the designer lives.
    explicit Designer(platform::control::Container& form);

    // ---- selection: controls by name and index, in the order selected ----
    struct ControlId {
        std::string name;
        std::optional<std::int32_t> index;
        friend bool operator==(const ControlId&, const ControlId&) = default;
    };
    const std::vector<ControlId>& Selection() const noexcept { return selection_; }
    // Selects the control alone, or (extend) adds it to the selection, or drops it when there.
    void Select(const ControlId& control, bool extend = false);
    void ClearSelection() noexcept { selection_.clear(); }
    // Every control, in the form's order.
    void SelectAll();
    // The controls whose rectangle meets `area` (twips, the form's client area), in the
    // form's order; extend adds them to the selection instead of replacing it.
    struct Rect {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    void SelectArea(Rect area, bool extend = false);

    // ---- what the form shows (twips) ----
    Rect Bounds(const ControlId& control) const;
    // The topmost control under the point, if any.
    std::optional<ControlId> ControlAt(std::int32_t x, std::int32_t y) const;

    // ---- edits (each one undoable) ----
    // A new control of the class with the top-left corner snapped to the grid and the class's
    // design size, named after the class with the first free number; it becomes the selection.
    ControlId Place(std::string_view progId, std::int32_t left, std::int32_t top);
    // Moves (or sizes) the selection by the distance; each control's new corner (or size)
    // snaps to the grid (a side not changed stays as it is). Sizes stay at least one grid cell,
    // and right and bottom edges inside 32 bits, however far the distance.
    void Move(std::int32_t dx, std::int32_t dy);
    void Size(std::int32_t dw, std::int32_t dh);
    // Moves edges of the selection: a left or top edge moves by its distance and snaps to the
    // grid while the opposite edge stays; the right and bottom distances size as Size does.
    // Sizes stay at least one grid cell.
    void Resize(std::int32_t dLeft, std::int32_t dTop, std::int32_t dRight, std::int32_t dBottom);
    // The form's own size, snapped, at least one grid cell.
    void SizeForm(std::int32_t width, std::int32_t height);
    // Arrow keys: a grid cell of move, with Shift a grid cell of size. False for other keys.
    bool Key(int virtualKey, bool shift);
    void Delete();
    // Copies the selection's records; Paste adds them one grid cell down and right under new
    // names (array elements keep their array and take the next free index) and selects them.
    void Copy();
    void Paste();

    // Assigns a property of every selected control that has it, through the control's own
    // property procedure, as one step of the history. A control's error (its number and text)
    // reaches the caller with the form restored as it was before the edit.
    void SetProperty(std::string_view name, const platform::automation::Variant& value);
    // Any other change of the form (a property page applying its fields) as one step of the
    // history, with the same restoring on error.
    void Apply(const std::function<void()>& change);

    bool CanUndo() const noexcept { return !undo_.empty(); }
    bool CanRedo() const noexcept { return !redo_.empty(); }
    void Undo();
    void Redo();

    // The form as its file would hold it.
    std::string Text() const;

    // Unsaved: the form differs from what was last opened or saved. Saving replaces the file
    // atomically (a failed save leaves the old file and the mark) and clears the mark.
    bool Modified() const { return Text() != saved_; }
    void Save(const std::filesystem::path& path);
    // The form as it stands counts as saved (just opened, say).
    void MarkSaved() { saved_ = Text(); }

    static std::int32_t Snap(std::int32_t twips) noexcept;

    // The form being designed, for views that read its controls (the property browser).
    // Changes to it go through SetProperty or Apply, so they stay steps of the history.
    platform::control::Container& Form() const noexcept { return *form_; }
    // The control of a selection entry (RuntimeError 5 when the form has no such control).
    platform::control::SitedControl& Site(const ControlId& id) const { return Control(id); }

  private:
    platform::control::SitedControl& Control(const ControlId& id) const;
    std::string FreeName(std::string_view progId) const;
    std::int32_t FreeIndex(std::string_view name) const;
    // Runs an edit; when it changed the form, the text before it goes on the undo stack.
    template <class F> void Edit(F change);
    void Restore(const std::string& text);
    // Restores the text on top of `from`, keeping the present text on `to`.
    void Step(std::vector<std::string>& from, std::vector<std::string>& to);

    platform::control::Container* form_;
    std::vector<ControlId> selection_;
    std::vector<platform::persist::ControlRecord> clipboard_;
    std::vector<std::string> undo_, redo_;
    std::string saved_;
};

} // namespace tavelo::host
