/*
 * Turns the designer's selection into a list of property rows and writes an edited row back to the
 * controls or the form. CollectRows gathers one value per selected control, and Fill reduces these
 * to a single value, a mixed flag and the text ValueText makes. Two constant tables tie the
 * container's property names to enum fields and serve both reading and writing. SetRowValue picks
 * the way back by the row's flags: the form, the extender, or the control's own property. A row
 * holds copies and no link to its controls, so a write goes to whatever is selected when it is
 * made.
 */
#include "host/PropertyRows.h"

#include "platform/automation/RuntimeError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/StdObjects.h"
#include "platform/control/StandardPages.h"
#include "platform/gdi/Picture.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

namespace tavelo::host {

namespace automation = platform::automation;
namespace com = platform::com;
namespace control = platform::control;
namespace persist = platform::persist;
using automation::ErrorNumber;
using automation::Variant;

namespace {

// A property the container keeps (of a control's extender, or of the form itself).
template <class E> struct ContainerField {
    // Views a string literal in the tables below, so it needs no owner; rows take their own copy
    // in RowOf.
    std::string_view name;
    E field;
    com::BaseType type;
    std::string_view help;
};

// The entry of `fields` named `name` (any case), or nullptr.
template <class E, std::size_t N>
const ContainerField<E>* FieldNamed(const ContainerField<E> (&fields)[N], std::string_view name) {
    // The returned pointer leads into a constant table, so callers may keep it.
    for (const ContainerField<E>& f : fields)
        if (com::EqualsNoCase(f.name, name)) return &f;
    return nullptr;
}

// Its row, before the value is filled in.
template <class E> PropertyRow RowOf(const ContainerField<E>& f) {
    PropertyRow row;
    row.name = f.name;
    row.help = f.help;
    row.type = com::TypeRef{f.type, {}};
    return row;
}

enum class Field { Name, Index, Left, Top, Width, Height, TabIndex, TabStop, Visible };
using ExtenderField = ContainerField<Field>;

// The order here is the order of the rows. CollectRows also looks names up in this table to drop a
// control's own property of the same name.
constexpr ExtenderField ExtenderFields[] = {
    {"Name", Field::Name, com::BaseType::String, "The name that identifies the control in code"},
    {"Index", Field::Index, com::BaseType::Long, "The element's number in its control array"},
    {"Left", Field::Left, com::BaseType::Long, "Distance from the form's left edge, in twips"},
    {"Top", Field::Top, com::BaseType::Long, "Distance from the form's top edge, in twips"},
    {"Width", Field::Width, com::BaseType::Long, "The control's width, in twips"},
    {"Height", Field::Height, com::BaseType::Long, "The control's height, in twips"},
    {"TabIndex", Field::TabIndex, com::BaseType::Long, "The control's place in the tab order"},
    {"TabStop", Field::TabStop, com::BaseType::Boolean, "Whether Tab stops on the control"},
    {"Visible", Field::Visible, com::BaseType::Boolean, "Whether the control is shown at run time"},
};

enum class FormField { Name, Caption, Width, Height };
using FormProperty = ContainerField<FormField>;

constexpr FormProperty FormProperties[] = {
    {"Name", FormField::Name, com::BaseType::String, "The name that identifies the form in code"},
    {"Caption", FormField::Caption, com::BaseType::String, "The text of the form's title bar"},
    {"Width", FormField::Width, com::BaseType::Long, "The form's width with its frame, in twips"},
    {"Height", FormField::Height, com::BaseType::Long,
     "The form's height with its frame and title bar, in twips"},
};

Variant FormValue(control::Container& form, FormField field) {
    switch (field) {
    case FormField::Name:
        return Variant(form.Name());
    case FormField::Caption:
        return Variant(form.Caption());
    case FormField::Width:
        return Variant(form.WidthTwips());
    case FormField::Height:
        return Variant(form.HeightTwips());
    }
    // Reached only by a value outside the enumeration, as every field has its case.
    return {};
}

Variant ExtenderValue(const control::SitedControl& c, Field field) {
    const control::ExtenderValues& e = c.ExtenderProperties();
    switch (field) {
    case Field::Name:
        return Variant(e.name);
    case Field::Index:
        // A control outside any array has no index and gives an empty Variant; CollectRows leaves
        // the Index row out for it.
        return e.index ? Variant(*e.index) : Variant();
    case Field::Left:
        return Variant(e.left);
    case Field::Top:
        return Variant(e.top);
    case Field::Width:
        return Variant(e.width);
    case Field::Height:
        return Variant(e.height);
    case Field::TabIndex:
        return Variant(e.tabIndex);
    case Field::TabStop:
        return Variant(e.tabStop);
    case Field::Visible:
        return Variant(e.visible);
    }
    return {};
}

// The get entry of a member the browser lists, or nullptr.
const com::FuncInfo* BrowsableGet(const com::InterfaceInfo& iface, const com::MemberInfo& m) {
    constexpr std::uint32_t unlisted =
        com::FuncFlags::NonBrowsable | com::FuncFlags::Hidden | com::FuncFlags::Restricted;
    // A negative entry means the member has no such procedure. Without a get there is no value to
    // show, so methods and write-only properties drop out here.
    if (m.get < 0) return nullptr;
    const com::FuncInfo& get = iface.Funcs()[static_cast<std::size_t>(m.get)];
    // A flag on any one of the get, let or set entries hides the whole property, not just that way
    // of using it.
    for (int entry : {m.get, m.put, m.putRef})
        if (entry >= 0 && (iface.Funcs()[static_cast<std::size_t>(entry)].flags & unlisted))
            return nullptr;
    return &get;
}

bool ReadOnly(const com::MemberInfo& m) {
    return m.put < 0 && m.putRef < 0;
}

// A property's value; a get that fails shows as no value rather than stopping the browser.
Variant Read(control::SitedControl& c, std::string_view name) {
    // Only a RuntimeError becomes an empty value; any other exception still ends the collecting.
    try {
        return c.Get(name);
    } catch (const automation::RuntimeError&) {
        return {};
    }
}

// Tells whether two controls' values count as one value for a property of this type; Fill marks
// the row mixed when they don't.
bool Same(const Variant& a, const Variant& b, const com::TypeRef& type) {
    switch (type.base) {
    case com::BaseType::Font: {
        const auto fa = com::FontOf(a), fb = com::FontOf(b);
        // Two missing fonts are equal, one missing font differs from a present one, and two
        // separate font objects are equal when their contents are.
        return fa == fb || (fa && fb && *fa == *fb);
    }
    case com::BaseType::Picture:
        return com::PictureOf(a) == com::PictureOf(b);
    default:
        if (a.IsObject() || b.IsObject()) return a == b;
        try {
            // Both sides are brought to the declared type first, so a Long 5 and a Double 5 in a
            // numeric property do not make the row mixed. If either cannot be converted, the raw
            // values are compared.
            return com::CoerceTo(a, type) == com::CoerceTo(b, type);
        } catch (const automation::RuntimeError&) {
            return a == b;
        }
    }
}

// Needs at least one value, in selection order, since the first becomes the row's value even when
// the row is mixed.
void Fill(PropertyRow& row, const std::vector<Variant>& values, const com::TypeLibrary& types) {
    row.value = values.front();
    for (const Variant& v : values)
        if (!Same(v, row.value, row.type)) row.mixed = true;
    // The text stays empty for a mixed row, while value still holds the first control's.
    if (row.mixed) return;
    try {
        row.text = ValueText(row.value, row.type, types);
    } catch (const automation::RuntimeError&) {
        // A value that does not fit its declared type must not stop the listing: a string is shown
        // as it stands, anything else as blank.
        row.text = row.value.IsString() ? *row.value.Get<std::string>() : std::string();
    }
}

// A letter first, then letters, digits or underscores, 40 characters at most: "cmd_1" passes,
// "1cmd" and "_cmd" do not. The casts matter because the character tests are undefined for
// negative char values.
bool IsControlName(std::string_view name) {
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// A lone control renamed after another control of its class joins it in a control array: a
// lone namesake becomes element 0 and the renamed control the next free element. Gives the
// renamed control's new place, or nothing when the name is free (or the form will refuse it).
std::optional<Designer::ControlId>
JoinArray(persist::FormRecord& record, const Designer::ControlId& from, const std::string& name) {
    // An element of an array does not join another one, and a change of letter case alone is no
    // new name.
    if (from.index || com::EqualsNoCase(from.name, name)) return std::nullopt;
    const persist::ControlRecord* renamed = nullptr;
    std::vector<persist::ControlRecord*> namesakes;
    for (persist::ControlRecord& r : record.controls) {
        if (com::EqualsNoCase(r.name, from.name) && !r.index) renamed = &r;
        // These pointers lead into record.controls, so nothing may be added to or removed from it
        // while they are in use.
        if (com::EqualsNoCase(r.name, name)) namesakes.push_back(&r);
    }
    if (!renamed || namesakes.empty()) return std::nullopt;
    std::int32_t next = 0;
    for (persist::ControlRecord* r : namesakes) {
        // A single namesake of another class rules out the array; Rewrite then goes on with a
        // plain rename.
        if (!com::EqualsNoCase(r->progId, renamed->progId)) return std::nullopt;
        if (!r->index) r->index = 0; // a lone namesake starts the array
        // One past the highest index, leaving gaps unfilled: elements 0 and 3 give 4, and a lone
        // namesake, just made 0, gives 1.
        next = std::max(next, *r->index + 1);
    }
    // With an element already at 32767, next would be 32768, beyond the range SetExtender accepts
    // for an index.
    if (next > 32767) return std::nullopt;
    // The array keeps the spelling of its first namesake: typing "command1" next to "Command1"
    // gives "Command1".
    const std::string arrayName = namesakes.front()->name;
    for (persist::ControlRecord& r : record.controls)
        if (com::EqualsNoCase(r.name, from.name) && !r.index) {
            r.name = arrayName;
            r.index = next;
        }
    return Designer::ControlId{arrayName, next};
}

// Renames a control (every element of its array) or moves an element to another index, by
// rewriting the form; the form refuses a name or index already taken, except that a lone
// control given the name of another control of its class joins it in a control array.
void Rewrite(Designer& designer, const Designer::ControlId& from, Designer::ControlId to) {
    // The comparison is exact, so a change from "text1" to "Text1" still goes through.
    if (from.name == to.name && from.index == to.index) return;
    designer.Apply([&] {
        control::Container& form = designer.Form();
        persist::FormRecord record = form.Save();
        // Joining is considered only for a new name; a changed index goes straight to the loop
        // below. The record is a saved copy, so the form changes only at Load.
        if (auto joined =
                to.index == from.index ? JoinArray(record, from, to.name) : std::nullopt) {
            // Changes this function's own copy of the target, so that Select below finds the
            // control under the name and index it really received.
            to = *joined;
        } else {
            for (persist::ControlRecord& r : record.controls) {
                if (!com::EqualsNoCase(r.name, from.name)) continue;
                if (to.index != from.index) {
                    // Only the element with the old index moves. The rename below has no such test
                    // and so reaches every element of the array.
                    if (r.index == from.index) r.index = to.index;
                } else {
                    r.name = to.name;
                }
            }
        }
        form.Load(record);
    });
    // Reached only when Apply returns normally; after a refused name the selection is not touched
    // here.
    designer.Select(to);
}

void SetExtender(Designer& designer, Field field, const Variant& value) {
    const auto& selection = designer.Selection();
    if (field == Field::Name || field == Field::Index) {
        if (selection.size() != 1)
            automation::Raise(ErrorNumber::InvalidProcedureCall, "select one control to rename");
        // Starts as a copy of the present identity, so a new name keeps the index and a new index
        // keeps the name. Rewrite tells the two cases apart by whether the index changed.
        Designer::ControlId to = selection.front();
        if (field == Field::Name) {
            to.name = value.ToString();
            if (!IsControlName(to.name))
                automation::Raise(ErrorNumber::InvalidPropertyValue,
                                  "'" + to.name + "' is no control name");
        } else {
            to.index = com::CoerceTo(value, com::TypeRef::Long()).ToLong();
            // A control that has no index yet is refused as well, so an array cannot be started
            // through Index; it starts by giving two controls the same name.
            if (!selection.front().index || *to.index < 0 || *to.index > 32767)
                automation::Raise(ErrorNumber::InvalidPropertyValue,
                                  "an index runs from 0 to 32767");
        }
        Rewrite(designer, selection.front(), to);
        return;
    }
    // The value is converted and checked before Apply, so one that cannot be converted raises
    // before any control is touched. For the two flags number stays 0 and passes the check below.
    const bool flag = field == Field::TabStop || field == Field::Visible;
    const bool on = flag && value.ToBoolean();
    const std::int32_t number = flag ? 0 : com::CoerceTo(value, com::TypeRef::Long()).ToLong();
    // Left and Top may be negative, which puts a control partly or wholly beyond the form's edge.
    if (number < 0 && (field == Field::Width || field == Field::Height || field == Field::TabIndex))
        automation::Raise(ErrorNumber::InvalidPropertyValue, "a negative value");
    // One Apply spans the whole selection, so an edit of several controls is a single step of the
    // history.
    designer.Apply([&] {
        for (const Designer::ControlId& id : selection) {
            control::SitedControl& c = designer.Site(id);
            control::ExtenderValues e = c.ExtenderProperties();
            switch (field) {
            case Field::TabStop:
                c.setTabStop(on);
                break;
            case Field::Visible:
                c.setVisible(on);
                break;
            case Field::TabIndex:
                c.setTabIndex(number);
                break;
            // Left, Top, Width and Height arrive here, Name and Index having returned above. Move
            // takes all four, so one is replaced in the copy and the rest passed as they were:
            // Left 120 for a control at 240, 360, sized 1200 by 300, calls Move(120, 360, 1200,
            // 300).
            default:
                (field == Field::Left    ? e.left
                 : field == Field::Top   ? e.top
                 : field == Field::Width ? e.width
                                         : e.height) = number;
                c.Move(e.left, e.top, e.width, e.height);
            }
        }
    });
}

// The row's name is looked up in the form's table again, and a name that is not there raises
// NotSupported.
void SetFormProperty(Designer& designer, std::string_view name, const Variant& value) {
    const FormProperty* p = FieldNamed(FormProperties, name);
    if (!p) com::RaiseDispatchError(com::DispatchError::NotSupported, std::string(name));
    control::Container& form = designer.Form();
    switch (p->field) {
    case FormField::Name: {
        const std::string to = value.ToString();
        if (!IsControlName(to))
            automation::Raise(ErrorNumber::InvalidPropertyValue, "'" + to + "' is no form name");
        // The form's name lives in its record; the form is rewritten under the new one.
        designer.Apply([&] {
            persist::FormRecord record = form.Save();
            record.name = to;
            form.Load(record);
        });
        break;
    }
    case FormField::Caption:
        designer.Apply([&] { form.setCaption(value.ToString()); });
        break;
    case FormField::Width:
    case FormField::Height: {
        const std::int32_t number = com::CoerceTo(value, com::TypeRef::Long()).ToLong();
        // The lower bound is one grid step, which also keeps out zero and negative sizes.
        if (number < Designer::Grid)
            automation::Raise(ErrorNumber::InvalidPropertyValue,
                              "a form is at least " + std::to_string(Designer::Grid) + " twips");
        // The side not being edited is passed at its present size: Width 4800 on a form of 6000 by
        // 4000 gives SizeForm(4800, 4000).
        designer.SizeForm(p->field == FormField::Width ? number : form.WidthTwips(),
                          p->field == FormField::Height ? number : form.HeightTwips());
        break;
    }
    }
}

} // namespace

std::string ValueText(const Variant& value, const com::TypeRef& type,
                      const com::TypeLibrary& types) {
    // Tested ahead of the types, so that Null does not reach the conversions below.
    if (value.IsNull()) return "Null";
    switch (type.base) {
    case com::BaseType::Boolean:
        return value.ToBoolean() ? "True" : "False";
    case com::BaseType::Enum:
        // A number that matches no member, or an enumeration the library does not know, falls
        // through to the plain value.
        if (const com::EnumInfo* e = types.FindEnum(type.name))
            if (const com::EnumMember* m = e->Find(value.ToLong())) return m->name;
        return value.ToString();
    case com::BaseType::OleColor:
        // System colours have the top bit set and are negative as a Long; the cast restores the
        // bits, so -2147483643 becomes &H80000005.
        return platform::control::OleColorText(
            static_cast<std::uint32_t>(com::CoerceTo(value, type).ToLong()));
    case com::BaseType::Font: {
        const auto font = com::FontOf(value);
        return font ? font->Name() : std::string();
    }
    case com::BaseType::Picture: {
        const auto picture = com::PictureOf(value);
        if (!picture || picture->Type() == platform::gdi::PICTYPE_NONE) return "(None)";
        // Any kind other than none and icon is shown as a bitmap.
        return picture->Type() == platform::gdi::PICTYPE_ICON ? "(Icon)" : "(Bitmap)";
    }
    default:
        return value.IsObject() ? "(Object)" : value.ToString();
    }
}

std::vector<PropertyRow> CollectRows(const Designer& designer, const com::TypeLibrary& types) {
    std::vector<PropertyRow> rows;
    std::vector<control::SitedControl*> sites;
    for (const Designer::ControlId& id : designer.Selection())
        sites.push_back(&designer.Site(id));
    // With nothing selected the form's own rows are the whole list. Each is filled from a single
    // value, so there is nothing for it to differ from.
    if (sites.empty()) {
        for (const FormProperty& f : FormProperties) {
            PropertyRow row = RowOf(f);
            row.form = true;
            Fill(row, {FormValue(designer.Form(), f.field)}, types);
            rows.push_back(std::move(row));
        }
        return rows;
    }
    const bool alone = sites.size() == 1;

    for (const ExtenderField& f : ExtenderFields) {
        // A name belongs to one control, so it is offered only for a selection of one; Index also
        // needs that control to be an array element.
        if ((f.field == Field::Name && !alone) ||
            (f.field == Field::Index && (!alone || !sites.front()->Index())))
            continue;
        PropertyRow row = RowOf(f);
        row.extender = true;
        std::vector<Variant> values;
        for (control::SitedControl* c : sites)
            values.push_back(ExtenderValue(*c, f.field));
        Fill(row, values, types);
        rows.push_back(std::move(row));
    }

    // The first control's interface sets the order, and the loop keeps what all the others share.
    // Starting from one control is enough, since a property it lacks could not be common to all.
    const com::InterfaceInfo& first = sites.front()->Object().TypeInfo();
    for (const com::MemberInfo& m : first.Members()) {
        const com::FuncInfo* get = BrowsableGet(first, m);
        if (!get || FieldNamed(ExtenderFields, m.name))
            continue; // the container's property hides the control's
        PropertyRow row;
        row.name = m.name;
        row.category = get->category;
        row.help = get->helpString;
        row.type = get->result;
        row.readOnly = ReadOnly(m);
        bool everywhere = true;
        for (control::SitedControl* c : sites) {
            const com::InterfaceInfo& iface = c->Object().TypeInfo();
            const com::MemberInfo* other = iface.FindMember(m.name);
            const com::FuncInfo* otherGet = other ? BrowsableGet(iface, *other) : nullptr;
            // The types must match exactly: a property that is Long in one control and Integer in
            // another is dropped.
            if (!otherGet || otherGet->result != row.type) {
                everywhere = false;
                break;
            }
            // One control that cannot be written makes the row read-only for the whole selection.
            row.readOnly = row.readOnly || ReadOnly(*other);
        }
        if (!everywhere) continue;
        std::vector<Variant> values;
        // Values are read only once every control is known to have the property, in selection
        // order as Fill expects.
        for (control::SitedControl* c : sites)
            values.push_back(Read(*c, m.name));
        Fill(row, values, types);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The order is a contract with ChoiceValue, which takes a position in this list. An enumeration
// missing from the library gives an empty list.
std::vector<std::string> Choices(const PropertyRow& row, const com::TypeLibrary& types) {
    if (row.type.base == com::BaseType::Boolean) return {"True", "False"};
    std::vector<std::string> names;
    if (row.type.base == com::BaseType::Enum)
        if (const com::EnumInfo* e = types.FindEnum(row.type.name))
            for (const com::EnumMember& m : e->Members())
                names.push_back(m.name);
    return names;
}

Variant ChoiceValue(const PropertyRow& row, std::size_t index, const com::TypeLibrary& types) {
    // Follows the order of Choices: 0 is True, and 1 or any other index is False.
    if (row.type.base == com::BaseType::Boolean) return Variant(index == 0);
    const com::EnumInfo* e = types.FindEnum(row.type.name);
    if (!e || index >= e->Members().size())
        automation::Raise(ErrorNumber::InvalidPropertyValue, "no such choice");
    return Variant(e->Members()[index].value);
}

// Refuses a read-only row first, then sends the value on by the row's flags. The row serves for
// its name and flags; its stored value and text are not used.
void SetRowValue(Designer& designer, const PropertyRow& row, const Variant& value) {
    if (row.readOnly) com::RaiseDispatchError(com::DispatchError::ReadOnly, row.name);
    // Must come before the extender test: a form row has extender false too and would otherwise be
    // written as a control's own property.
    if (row.form) {
        SetFormProperty(designer, row.name, value);
        return;
    }
    if (!row.extender) {
        designer.SetProperty(row.name, value);
        return;
    }
    const ExtenderField* f = FieldNamed(ExtenderFields, row.name);
    if (!f) com::RaiseDispatchError(com::DispatchError::NotSupported, row.name);
    SetExtender(designer, f->field, value);
}

} // namespace tavelo::host
