// Writes the reference of the library's classes as Markdown, straight from the type library:
// every class with its identifiers, every member with its DISPID, kind, type, parameters,
// flags, category and help string, every event and every enumeration. docs/reference.md is
// this program's output; CI regenerates it and fails when the committed file differs.
//
//   tavelo-reference [output-file]     (standard output without an argument)
#include "frame/TypeLibrary.h"
#include "platform/com/TypeInfo.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace com = tavelo::platform::com;
namespace frame = tavelo::frame;

std::string Hex(std::uint32_t v, int digits = 8) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, v);
    return text;
}

std::string Id(com::DispId id) {
    // Small numbers (events, standard members) read better in decimal.
    return id < 0x10000 ? std::to_string(id) : Hex(static_cast<std::uint32_t>(id));
}

// The type as a program that calls the control writes it.
std::string TypeName(const com::TypeRef& t) {
    switch (t.base) {
    case com::BaseType::Void:
        return "";
    case com::BaseType::Boolean:
        return "Boolean";
    case com::BaseType::Integer:
        return "Integer";
    case com::BaseType::Long:
        return "Long";
    case com::BaseType::Single:
        return "Single";
    case com::BaseType::Double:
        return "Double";
    case com::BaseType::Date:
        return "Date";
    case com::BaseType::String:
        return "String";
    case com::BaseType::Variant:
        return "Variant";
    case com::BaseType::OleColor:
        return "OLE_COLOR";
    case com::BaseType::Font:
        return "StdFont";
    case com::BaseType::Picture:
        return "StdPicture";
    case com::BaseType::Object:
        return "Object";
    case com::BaseType::Enum:
        return "[" + t.name + "](#" + t.name + ")";
    case com::BaseType::Interface:
        return t.name;
    }
    return "?";
}

std::string Params(const std::vector<com::ParamInfo>& params) {
    std::string s;
    for (const auto& p : params) {
        if (!s.empty()) s += ", ";
        if (p.flags & com::ParamFlags::Optional) s += "Optional ";
        s += p.byRef ? "ByRef " : "ByVal ";
        s += p.name + " As " + TypeName(p.type);
        if (p.defaultValue) s += " = " + *p.defaultValue;
    }
    return s;
}

using FlagName = std::pair<std::uint32_t, const char*>;

// The names of the bits set in `flags`, as IDL writes them, joined by commas.
template <std::size_t N> std::string Names(std::uint32_t flags, const FlagName (&names)[N]) {
    std::string s;
    for (const auto& [bit, name] : names)
        if (flags & bit) s += (s.empty() ? "" : ", ") + std::string(name);
    return s;
}

std::string FuncFlagNames(std::uint32_t f) {
    static const FlagName names[] = {
        {com::FuncFlags::Restricted, "restricted"},
        {com::FuncFlags::Source, "source"},
        {com::FuncFlags::Bindable, "bindable"},
        {com::FuncFlags::RequestEdit, "requestedit"},
        {com::FuncFlags::DisplayBind, "displaybind"},
        {com::FuncFlags::DefaultBind, "defaultbind"},
        {com::FuncFlags::Hidden, "hidden"},
        {com::FuncFlags::UiDefault, "uidefault"},
        {com::FuncFlags::NonBrowsable, "nonbrowsable"},
        {com::FuncFlags::Replaceable, "replaceable"},
        {com::FuncFlags::ImmediateBind, "immediatebind"},
    };
    return Names(f, names);
}

std::string TypeFlagNames(std::uint32_t f) {
    static const FlagName names[] = {
        {com::TypeFlags::AppObject, "appobject"},
        {com::TypeFlags::CanCreate, "cancreate"},
        {com::TypeFlags::Licensed, "licensed"},
        {com::TypeFlags::PreDeclId, "predeclid"},
        {com::TypeFlags::Hidden, "hidden"},
        {com::TypeFlags::Control, "control"},
        {com::TypeFlags::Dual, "dual"},
        {com::TypeFlags::NonExtensible, "nonextensible"},
        {com::TypeFlags::OleAutomation, "oleautomation"},
        {com::TypeFlags::Restricted, "restricted"},
        {com::TypeFlags::Aggregatable, "aggregatable"},
        {com::TypeFlags::Replaceable, "replaceable"},
        {com::TypeFlags::Dispatchable, "dispatchable"},
    };
    return Names(f, names);
}

// Table cells hold no bar or line break of their own.
std::string Cell(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out.empty() ? " " : out;
}

// "Get, Let" for a property, "Method" for a method.
std::string Access(const com::MemberInfo& m) {
    if (!m.IsProperty()) return "Method";
    std::string s = m.get >= 0 ? "Get" : "";
    if (m.put >= 0) s += s.empty() ? "Let" : ", Let";
    if (m.putRef >= 0) s += s.empty() ? "Set" : ", Set";
    return s;
}

void Members(std::ostream& out, const com::InterfaceInfo& i) {
    const auto& funcs = i.Funcs();
    out << "| Member | DISPID | Access | Type | Parameters | Flags | Category | Description |\n"
        << "|---|---|---|---|---|---|---|---|\n";
    for (const auto& m : i.Members()) {
        // The get entry carries the type and the help; a let-only property has them on its let.
        const int main = m.get >= 0      ? m.get
                         : m.method >= 0 ? m.method
                         : m.put >= 0    ? m.put
                                         : m.putRef;
        const com::FuncInfo& f = funcs[static_cast<std::size_t>(main)];
        const std::string type = m.get >= 0 || m.method >= 0 ? TypeName(f.result)
                                 : f.params.empty()          ? ""
                                                             : TypeName(f.params.front().type);
        out << "| `" << m.name << "` | " << Id(m.id) << " | " << Access(m) << " | " << Cell(type)
            << " | " << Cell(m.IsProperty() ? "" : Params(f.params)) << " | "
            << Cell(FuncFlagNames(f.flags)) << " | " << Cell(f.category) << " | "
            << Cell(f.helpString) << " |\n";
    }
}

void Events(std::ostream& out, const com::InterfaceInfo& e) {
    out << "| Event | DISPID | Parameters | Description |\n|---|---|---|---|\n";
    for (const auto& f : e.Funcs())
        out << "| `" << f.name << "` | " << Id(f.id) << " | " << Cell(Params(f.params)) << " | "
            << Cell(f.helpString) << " |\n";
}

void Write(std::ostream& out) {
    const com::TypeLibrary& lib = frame::TypeLib();
    out << "# " << lib.Name() << " reference\n\n"
        << "<!-- Generated by tools/reference from the type library; do not edit. "
           "Regenerate with `make docs`. -->\n\n"
        << "| | |\n|---|---|\n"
        << "| Type library | `" << lib.Name() << "` " << lib.VersionText() << " |\n"
        << "| LIBID | `" << lib.LibId().ToString() << "` |\n"
        << "| Locale | " << Hex(lib.Lcid(), 4) << " |\n"
        << "| Description | " << Cell(lib.HelpString()) << " |\n\n"
        << "Members are listed in the order of the type library. DISPIDs are the numbers a "
           "caller passes to dispatch by identifier; names compare without regard to case. "
           "A property's Access says which of get, let (by value) and set (by reference) it "
           "has. Event parameters passed ByRef are read back by the control after the event.\n\n";

    out << "## Classes\n\n| Class | ProgID | CLSID | Kind | Flags |\n|---|---|---|---|---|\n";
    for (const auto& c : lib.CoClasses())
        out << "| [" << c->Name() << "](#" << c->Name() << ") | `" << frame::ProgId(c->Name())
            << "` | `" << c->Clsid().ToString() << "` | "
            << (c->IsControl() ? "control" : "property page") << " | "
            << Cell(TypeFlagNames(c->Flags())) << " |\n";
    out << "\n";

    for (const auto& c : lib.CoClasses()) {
        out << "## " << c->Name() << "\n\n";
        if (!c->HelpString().empty()) out << c->HelpString() << "\n\n";
        for (const auto& impl : c->Interfaces()) {
            const com::InterfaceInfo& i = *impl.iface;
            out << "### " << (impl.isSource ? "Events" : "Interface") << " `" << i.Name() << "`"
                << (impl.isDefault ? " (default)" : "") << "\n\n"
                << "IID `" << i.Iid().ToString() << "`";
            for (const auto& older : i.OlderIids())
                out << ", also answers `" << older.ToString() << "`";
            out << "; " << (i.Kind() == com::InterfaceKind::Dual ? "dual" : "dispinterface")
                << "; flags: " << TypeFlagNames(i.Flags()) << ".\n\n";
            if (i.Funcs().empty())
                out << "No members.\n\n";
            else if (impl.isSource)
                Events(out, i), out << "\n";
            else
                Members(out, i), out << "\n";
        }
    }

    out << "## Enumerations\n\n";
    for (const auto& e : lib.Enums()) {
        out << "### " << e->Name() << "\n\n";
        if (!e->HelpString().empty()) out << e->HelpString() << "\n\n";
        out << "| Name | Value | Description |\n|---|---|---|\n";
        for (const auto& m : e->Members())
            out << "| `" << m.name << "` | " << m.value << " | " << Cell(m.helpString) << " |\n";
        out << "\n";
    }

    if (!lib.Aliases().empty()) {
        out << "## Aliases\n\n| Name | UUID | Stands for |\n|---|---|---|\n";
        for (const auto& a : lib.Aliases())
            out << "| `" << a->name << "` | `" << a->uuid.ToString() << "` | "
                << TypeName(a->target) << " |\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    std::ostringstream text;
    Write(text);
    if (argc < 2) {
        std::cout << text.str();
        return 0;
    }
    std::ofstream file(argv[1], std::ios::binary);
    file << text.str();
    if (!file.flush()) {
        std::cerr << "tavelo-reference: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
