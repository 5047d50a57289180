#pragma once
// What the property browser lists for the designer's selection, and how an edit of one row
// reaches the form. The rows are the container's extender properties a designer edits (Name
// and, of an array element, Index for a lone control; Left, Top, Width and Height in twips;
// TabIndex, TabStop, Visible) and every browsable property of the controls' default
// interfaces, with the type library's category, help string and type. A property without a
// let or set is listed read-only; members flagged non-browsable or hidden, and methods, are
// not listed. For several controls only the properties every one of them has (by name and
// type) are listed, and a value they do not all share is blank. Values are written the way a
// designer shows them: enumeration members by name, True and False, colours as &H...&, fonts
// by face, pictures by kind. With nothing selected the rows are the form's own: its Name,
// Caption, Width and Height (twips, frame included).
#include "host/Designer.h"

#include "platform/automation/Variant.h"
#include "platform/com/TypeInfo.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::host {

// The group of the properties that name no category (a neutral name, apart from every
// category a library may use).
inline constexpr std::string_view MiscCategory = "Misc";

struct PropertyRow {
    std::string name;
    std::string category; // the type library's; empty for none
    std::string help;
    platform::com::TypeRef type;
    bool extender = false; // the container's property, not the control's
    bool form = false;     // the form's own property (nothing is selected)
    bool readOnly = false;
    bool mixed = false;                  // the selected controls differ: shown blank
    platform::automation::Variant value; // the first selected control's
    std::string text;                    // as shown; "" when mixed
};

// The rows for the designer's present selection, in interface order (extender first).
std::vector<PropertyRow> CollectRows(const Designer& designer,
                                     const platform::com::TypeLibrary& types);

// A value of a declared type as the browser shows it.
std::string ValueText(const platform::automation::Variant& value,
                      const platform::com::TypeRef& type, const platform::com::TypeLibrary& types);

// What a drop-down offers for the row: "True" and "False" for a Boolean, the member names of
// an enumeration (blanks and all); nothing for other types.
std::vector<std::string> Choices(const PropertyRow& row, const platform::com::TypeLibrary& types);
// The value of the choice at `index` of Choices(row).
platform::automation::Variant ChoiceValue(const PropertyRow& row, std::size_t index,
                                          const platform::com::TypeLibrary& types);

// Puts `value` into the row's property of every selected control, as one step of the
// designer's history. Text typed for a control's own property goes over as text, so the
// control's property procedure converts it as it would a let from any host; the container's
// numbers convert it as the runtime does. A RuntimeError reaches the caller with the form as
// it was. A new Name or Index rewrites the form and keeps the renamed control selected.
void SetRowValue(Designer& designer, const PropertyRow& row,
                 const platform::automation::Variant& value);

} // namespace tavelo::host
