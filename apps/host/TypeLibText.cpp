/*
 * Renders a type library as Markdown in one pass over its enumerations and creatable classes,
 * appending to a single string stream. For each class the rows are first collected as finished
 * lines, then written under their headings, so an empty table can be dropped whole. Small helpers
 * format identifiers and signatures and make library texts fit into a table cell.
 */
#include "host/TypeLibText.h"

#include <cstdio>
#include <sstream>

namespace tavelo::host {

namespace com = platform::com;

namespace {

std::string Cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        // A line break would end the table row, so it becomes a space.
        out += c == '\n' ? ' ' : c;
    }
    return out;
}

std::string Hex(com::DispId id) {
    char text[16];
    // The cast prints a negative identifier as its 32-bit pattern: -1 becomes 0xFFFFFFFF. Those
    // ten characters and the terminator fit the buffer.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(id));
    return text;
}

std::string Parameters(const std::vector<com::ParamInfo>& params) {
    std::string out;
    for (const auto& p : params) {
        if (!out.empty()) out += ", ";
        std::string one = (p.byRef ? "ByRef " : "") + p.name + " As " + p.type.IdlName();
        // The separator is already in place, so the brackets enclose just the parameter: a ByRef a
        // followed by an optional b, both of type T, gives "ByRef a As T, [b As T]".
        out += (p.flags & com::ParamFlags::Optional) ? "[" + one + "]" : one;
    }
    return out;
}

void Table(std::ostringstream& out, const char* title, const char* header,
           const std::vector<std::string>& rows) {
    if (rows.empty()) return;
    out << "\n### " << title << "\n\n" << header << "\n";
    for (const auto& r : rows)
        out << r << "\n";
}

void Class(std::ostringstream& out, const com::CoClassInfo& cls) {
    // Either interface may be null. The summary line then says "none" and the tables fed from it
    // stay empty.
    const com::InterfaceInfo* iface = cls.DefaultInterface();
    const com::InterfaceInfo* events = cls.DefaultSource();
    out << "\n## " << cls.Name() << "\n\n";
    if (!cls.HelpString().empty()) out << Cell(cls.HelpString()) << "\n\n";
    out << "CLSID " << cls.Clsid().ToString() << ", " << (cls.IsControl() ? "Control" : "Object")
        << ", interface " << (iface ? iface->Name() : "none") << ", events "
        << (events ? events->Name() : "none") << "\n";

    std::vector<std::string> properties, methods, raised;
    if (iface) {
        for (const com::MemberInfo& m : iface->Members()) {
            const auto& funcs = iface->Funcs();
            // Members refer to their functions by index, and a negative index means there is none.
            // Callers must test for that first, since the cast would turn -1 into a huge
            // subscript.
            auto at = [&](int i) -> const com::FuncInfo& {
                return funcs[static_cast<std::size_t>(i)];
            };
            if (m.IsProperty()) {
                std::string access;
                const com::FuncInfo* any = nullptr;
                // The order fixes both the access text and the function that supplies the
                // description: with a put and a putRef but no get, the text is "let/set" and the
                // description comes from the put.
                for (auto [index, name] : {std::pair{m.get, "get"}, std::pair{m.put, "let"},
                                           std::pair{m.putRef, "set"}}) {
                    if (index < 0) continue;
                    access += (access.empty() ? "" : "/") + std::string(name);
                    if (!any) any = &at(index);
                }
                // A getter's result is the property's type. Without a getter, the last parameter
                // of the first setter is the assigned value, so a put taking (index, value) yields
                // the type of value. This needs at least one accessor, which IsProperty has to
                // guarantee.
                const com::TypeRef& type = m.get >= 0            ? at(m.get).result
                                           : any->params.empty() ? any->result
                                                                 : any->params.back().type;
                properties.push_back("| " + m.name + " | " + Cell(type.IdlName()) + " | " + access +
                                     " | " + Hex(m.id) + " | " + Cell(any->helpString) + " |");
            } else if (m.method >= 0) {
                const com::FuncInfo& f = at(m.method);
                methods.push_back("| " + m.name + " | " + Cell(Parameters(f.params)) + " | " +
                                  Cell(f.result.IdlName()) + " | " + Hex(m.id) + " | " +
                                  Cell(f.helpString) + " |");
            }
        }
    }
    // Event rows come straight from the source interface's functions, without the grouping into
    // members used above.
    if (events)
        for (const com::FuncInfo& f : events->Funcs())
            raised.push_back("| " + f.name + " | " + Cell(Parameters(f.params)) + " | " +
                             Hex(f.id) + " | " + Cell(f.helpString) + " |");
    Table(out, "Properties",
          "| Name | Type | Access | DISPID | Description |\n|---|---|---|---|---|", properties);
    Table(out, "Methods",
          "| Name | Parameters | Returns | DISPID | Description |\n|---|---|---|---|---|", methods);
    Table(out, "Events", "| Name | Parameters | DISPID | Description |\n|---|---|---|---|", raised);
}

} // namespace

std::string TypeLibraryMarkdown(const com::TypeLibrary& library) {
    std::ostringstream out;
    out << "# " << library.Name() << " " << library.VersionText() << "\n\n";
    if (!library.HelpString().empty()) out << Cell(library.HelpString()) << "\n\n";
    out << "LIBID " << library.LibId().ToString() << "\n";
    if (!library.Enums().empty()) {
        out << "\n## Enumerations\n";
        for (const auto& e : library.Enums()) {
            // Written directly rather than through Table, so an enumeration without members still
            // gets its heading and column titles.
            out << "\n### " << e->Name() << "\n\n| Name | Value |\n|---|---|\n";
            for (const auto& m : e->Members())
                out << "| " << Cell(m.name) << " | " << m.value << " |\n";
        }
    }
    for (const auto& cls : library.CoClasses())
        if (cls->Flags() & com::TypeFlags::CanCreate) Class(out, *cls);
    return out.str();
}

} // namespace tavelo::host
