/*
 * Holds the descriptions of interfaces, enumerations, aliases and classes that make up a type
 * library, looks them up and prints them as IDL-like text. A library is filled through chained
 * builder calls, which throw std::logic_error on contradictory or repeated declarations. In an
 * interface every accessor or method is one entry in funcs_, while members_ groups the entries of
 * one name by index, and byId_ and byName_ lead to the member. Lookups go from id or name to the
 * member and from there to the entry for the wanted kind. Classes only point at interfaces, so
 * those must exist first and outlive them.
 */
#include "platform/com/TypeInfo.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace tavelo::platform::com {

// Folds only A to Z and leaves other bytes alone, so the result does not depend on the locale. The
// keys of byName_ are made this way, and every lookup in that map must fold names identically.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Uses the same folding as LowerAscii but compares in place without allocating, which suits its
// noexcept.
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

namespace {

std::string Hex(std::uint32_t v) {
    char buf[16];
    // The longest result is "0x" plus eight digits and the terminator, 11 bytes, so 16 are enough.
    // There is no padding: 1033 gives "0x409".
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

std::string IdText(DispId id) {
    // Negative standard identifiers read better in decimal; the library's own in hex.
    if (id < 0 && id > -10000) return std::to_string(id);
    // The cast shows negative ids as their 32-bit pattern. So -504 stays "-504" above, while
    // -10000 falls outside that range and becomes "0xFFFFD8F0".
    return Hex(static_cast<std::uint32_t>(id));
}

std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        // Only quotes and backslashes are escaped; other characters, line breaks included, pass
        // through unchanged.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string UuidText(const Guid& g) {
    std::string s = g.ToString();
    // Drops the first and last character, the braces around the GUID text, because the uuid
    // attributes are printed without them.
    return s.substr(1, s.size() - 2);
}

} // namespace

// Object types already carry their own "*", so a by-reference parameter of type Font comes out as
// "Font**" once ParamText adds another. Enumerations and interfaces print the name stored in the
// type.
std::string TypeRef::IdlName() const {
    switch (base) {
    case BaseType::Void:
        return "void";
    case BaseType::Boolean:
        return "VARIANT_BOOL";
    case BaseType::Integer:
        return "short";
    case BaseType::Long:
        return "long";
    case BaseType::Single:
        return "single";
    case BaseType::Double:
        return "double";
    case BaseType::Date:
        return "DATE";
    case BaseType::String:
        return "BSTR";
    case BaseType::Variant:
        return "VARIANT";
    case BaseType::OleColor:
        return "OLE_COLOR";
    case BaseType::Font:
        return "Font*";
    case BaseType::Picture:
        return "Picture*";
    case BaseType::Object:
        return "IDispatch*";
    case BaseType::Enum:
        return name;
    case BaseType::Interface:
        return name + "*";
    }
    return "?";
}

// ---- InterfaceInfo ----

InterfaceInfo::InterfaceInfo(std::string name, IID iid, InterfaceKind kind, std::uint32_t typeFlags,
                             std::string help)
    : name_(std::move(name)), iid_(iid), kind_(kind), flags_(typeFlags), help_(std::move(help)) {}

// Earlier ids count as well as the current one, so a caller that knows only an older id still
// finds this description.
bool InterfaceInfo::Answers(const IID& iid) const noexcept {
    if (iid == iid_) return true;
    for (const auto& old : older_)
        if (old == iid) return true;
    return false;
}

// Adds without looking for repeats. A repeated id changes nothing for Answers but is printed again
// by Dump.
InterfaceInfo& InterfaceInfo::AlsoAnswers(IID olderIid) {
    older_.push_back(olderIid);
    return *this;
}

// Finds the member for an id or creates it, keeping names and ids paired one to one. The maps
// store indexes rather than pointers, so they stay right when members_ grows; use the returned
// reference before another member is added.
MemberInfo& InterfaceInfo::MemberFor(const std::string& name, DispId id) {
    auto byId = byId_.find(id);
    if (byId != byId_.end()) {
        MemberInfo& m = members_[byId->second];
        // Case is ignored, so a later accessor may spell the name differently. The member keeps
        // the first spelling, and each entry keeps its own.
        if (!EqualsNoCase(m.name, name))
            throw std::logic_error(name_ + ": DISPID " + IdText(id) + " used by " + m.name +
                                   " and " + name);
        return m;
    }
    std::string key = LowerAscii(name);
    // The id is new at this point, so a known name must belong to another id. The check comes
    // before the insertions, so a throw leaves the maps and members_ as they were.
    if (byName_.count(key)) throw std::logic_error(name_ + ": member " + name + " has two DISPIDs");
    members_.push_back(MemberInfo{name, id});
    byId_[id] = members_.size() - 1;
    byName_[key] = members_.size() - 1;
    return members_.back();
}

// Files one entry under its member. A slot in the member holds an index into funcs_, and a
// negative value means there is no entry of that kind.
InterfaceInfo& InterfaceInfo::Add(FuncInfo func) {
    MemberInfo& m = MemberFor(func.name, func.id);
    int* slot = nullptr;
    switch (func.kind) {
    case InvokeKind::Method:
        slot = &m.method;
        break;
    case InvokeKind::PropertyGet:
        slot = &m.get;
        break;
    case InvokeKind::PropertyPut:
        slot = &m.put;
        break;
    case InvokeKind::PropertyPutRef:
        slot = &m.putRef;
        break;
    }
    if (*slot >= 0) throw std::logic_error(name_ + ": " + func.name + " added twice");
    // A member is either a method or a property. A Method is refused if the member has accessors,
    // and an accessor is refused if the slot for the method is taken.
    if (func.kind == InvokeKind::Method ? m.IsProperty() : m.method >= 0)
        throw std::logic_error(name_ + ": " + func.name + " is both method and property");
    *slot = static_cast<int>(funcs_.size());
    // The slot was given the size before this push, which is the index the entry lands on: with 3
    // entries present it holds 3. Swapping the two steps would put every slot one too far.
    funcs_.push_back(std::move(func));
    return *this;
}

// Turns one declaration into one to three entries with the same name and id, one for each way of
// access. Add then joins them into a single member.
InterfaceInfo& InterfaceInfo::Property(std::string name, DispId id, TypeRef type, Access access,
                                       MemberOptions options) {
    // May run several times, so it copies name, type and options instead of moving them.
    auto entry = [&](InvokeKind kind) {
        FuncInfo f;
        f.name = name;
        f.id = id;
        f.kind = kind;
        f.flags = options.flags;
        f.helpString = options.help;
        f.category = options.category;
        // A read returns the property type, while both kinds of write take it as their one
        // parameter. FontObject::Invoke depends on this when it uses params.front() to convert the
        // new value.
        if (kind == InvokeKind::PropertyGet)
            f.result = type;
        else
            f.params.push_back(ParamInfo::ByVal("RHS", type));
        Add(std::move(f));
    };
    // Every access except Let includes reading. GetSet, for instance, gives a get and a
    // put-by-reference entry but no plain put.
    bool get = access != Access::Let;
    bool let = access == Access::Let || access == Access::GetLet || access == Access::GetLetSet;
    bool set = access == Access::GetSet || access == Access::GetLetSet;
    // The order of these calls is also the order in which Dump prints the accessors.
    if (get) entry(InvokeKind::PropertyGet);
    if (let) entry(InvokeKind::PropertyPut);
    if (set) entry(InvokeKind::PropertyPutRef);
    return *this;
}

// Makes a single entry, so unlike Property it can move its arguments into it. The checks for
// repeats and mixed kinds are left to Add.
InterfaceInfo& InterfaceInfo::Method(std::string name, DispId id, std::vector<ParamInfo> params,
                                     TypeRef result, MemberOptions options) {
    FuncInfo f;
    f.name = std::move(name);
    f.id = id;
    f.kind = InvokeKind::Method;
    f.params = std::move(params);
    f.result = std::move(result);
    f.flags = options.flags;
    f.helpString = std::move(options.help);
    f.category = std::move(options.category);
    return Add(std::move(f));
}

InterfaceInfo& InterfaceInfo::Event(std::string name, DispId id, std::vector<ParamInfo> params,
                                    MemberOptions options) {
    // An event is stored as a method without a result. Nothing in the entry marks it as an event;
    // that role comes from listing the interface with CoClassInfo::Source.
    return Method(std::move(name), id, std::move(params), TypeRef::Void(), std::move(options));
}

// Gives null for an unknown id. The pointer leads into members_, so do not keep it while members
// are still being added.
const MemberInfo* InterfaceInfo::FindMember(DispId id) const noexcept {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &members_[it->second];
}

const MemberInfo* InterfaceInfo::FindMember(std::string_view name) const noexcept {
    // Names are short: lower-case into a stack buffer rather than a fresh string.
    char buf[64];
    // Names of up to 63 characters are folded in the buffer, longer ones by LowerAscii. Both paths
    // must fold alike, or long and short names would follow different rules.
    if (name.size() < sizeof buf) {
        for (std::size_t i = 0; i < name.size(); ++i) {
            char c = name[i];
            buf[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        auto it = byName_.find(std::string(buf, name.size()));
        return it == byName_.end() ? nullptr : &members_[it->second];
    }
    auto it = byName_.find(LowerAscii(name));
    return it == byName_.end() ? nullptr : &members_[it->second];
}

namespace {
// Gives null both when the member is missing and when it lacks this kind. A caller that must tell
// the two apart has to call FindMember first, as Entry in StdObjects.cpp does.
const FuncInfo* EntryOf(const std::vector<FuncInfo>& funcs, const MemberInfo* m, InvokeKind kind) {
    if (!m) return nullptr;
    int index = -1;
    switch (kind) {
    case InvokeKind::Method:
        index = m->method;
        break;
    case InvokeKind::PropertyGet:
        index = m->get;
        break;
    case InvokeKind::PropertyPut:
        index = m->put;
        break;
    case InvokeKind::PropertyPutRef:
        index = m->putRef;
        break;
    }
    return index < 0 ? nullptr : &funcs[static_cast<std::size_t>(index)];
}
} // namespace

// Matches the kind exactly. A PropertyPutRef request does not fall back to PropertyPut, so callers
// that want this must map the kind themselves.
const FuncInfo* InterfaceInfo::Find(DispId id, InvokeKind kind) const noexcept {
    return EntryOf(funcs_, FindMember(id), kind);
}
const FuncInfo* InterfaceInfo::Find(std::string_view name, InvokeKind kind) const noexcept {
    return EntryOf(funcs_, FindMember(name), kind);
}
// Member names match without regard to ASCII case, so "bold" and "Bold" give the same id.
DispId InterfaceInfo::IdOfName(std::string_view name) const noexcept {
    const MemberInfo* m = FindMember(name);
    return m ? m->id : DISPID_UNKNOWN;
}

// ---- EnumInfo ----

EnumInfo::EnumInfo(std::string name, Guid uuid, std::string help)
    : name_(std::move(name)), uuid_(uuid), help_(std::move(help)) {}

EnumInfo& EnumInfo::Value(std::string name, std::int32_t value, std::string help) {
    // Only names must be unique. Two members may share a value, and then the lookup by value
    // returns the one added first.
    if (Find(name)) throw std::logic_error(name_ + ": enumeration member " + name + " twice");
    members_.push_back(EnumMember{std::move(name), value, std::move(help)});
    return *this;
}
const EnumMember* EnumInfo::Find(std::int32_t value) const noexcept {
    for (const auto& m : members_)
        if (m.value == value) return &m;
    return nullptr;
}
// Compares names exactly, unlike the member lookup of an interface, so "Red" and "red" could both
// be added.
const EnumMember* EnumInfo::Find(std::string_view name) const noexcept {
    for (const auto& m : members_)
        if (m.name == name) return &m;
    return nullptr;
}

// ---- CoClassInfo ----

CoClassInfo::CoClassInfo(std::string name, CLSID clsid, std::uint32_t typeFlags, std::string help)
    : name_(std::move(name)), clsid_(clsid), flags_(typeFlags), help_(std::move(help)) {}

// Picks the first non-source interface marked as default, or else the first non-source one, or
// null if there is none. With A unmarked and B marked, the loop remembers A but returns B.
const InterfaceInfo* CoClassInfo::DefaultInterface() const noexcept {
    const InterfaceInfo* first = nullptr;
    for (const auto& i : interfaces_) {
        if (i.isSource) continue;
        if (i.isDefault) return i.iface;
        if (!first) first = i.iface;
    }
    return first;
}
// Applies the same choice to source interfaces only, so a class can have one default for calls and
// another for events.
const InterfaceInfo* CoClassInfo::DefaultSource() const noexcept {
    const InterfaceInfo* first = nullptr;
    for (const auto& i : interfaces_) {
        if (!i.isSource) continue;
        if (i.isDefault) return i.iface;
        if (!first) first = i.iface;
    }
    return first;
}
// Does not look at isSource, so the ids of event interfaces answer too, as do older ids through
// Answers.
bool CoClassInfo::Implements(const IID& iid) const noexcept {
    for (const auto& i : interfaces_)
        if (i.iface->Answers(iid)) return true;
    return false;
}
CoClassInfo& CoClassInfo::Implements(const InterfaceInfo& iface, bool isDefault) {
    // Keeps the address, not a copy, so the interface must outlive this class. Interfaces from
    // AddInterface keep their address when the library grows.
    interfaces_.push_back(ImplementedInterface{&iface, isDefault, false});
    return *this;
}
CoClassInfo& CoClassInfo::Source(const InterfaceInfo& iface, bool isDefault) {
    // The last field, true here and false in Implements, is what DefaultInterface and
    // DefaultSource use to separate the two roles.
    interfaces_.push_back(ImplementedInterface{&iface, isDefault, true});
    return *this;
}

// ---- TypeLibrary ----

TypeLibrary::TypeLibrary(std::string name, Guid libid, std::uint16_t major, std::uint16_t minor,
                         LCID lcid, std::uint32_t libFlags, std::string help)
    : name_(std::move(name)), libid_(libid), major_(major), minor_(minor), lcid_(lcid),
      flags_(libFlags), help_(std::move(help)) {}

std::string TypeLibrary::VersionText() const {
    // The minor number is not padded, so 2 and 0 give "2.0" and 1 and 5 give "1.5".
    return std::to_string(major_) + "." + std::to_string(minor_);
}

// Items are held by unique_ptr, so the returned reference stays valid while more are added and can
// be used to go on filling the enumeration. The name is checked before it is moved.
EnumInfo& TypeLibrary::AddEnum(std::string name, Guid uuid, std::string help) {
    if (FindEnum(name)) throw std::logic_error(name_ + ": enumeration " + name + " twice");
    enums_.push_back(std::make_unique<EnumInfo>(std::move(name), uuid, std::move(help)));
    return *enums_.back();
}
AliasInfo& TypeLibrary::AddAlias(AliasInfo alias) {
    if (FindAlias(alias.name)) throw std::logic_error(name_ + ": alias " + alias.name + " twice");
    aliases_.push_back(std::make_unique<AliasInfo>(std::move(alias)));
    return *aliases_.back();
}
InterfaceInfo& TypeLibrary::AddInterface(std::string name, IID iid, InterfaceKind kind,
                                         std::uint32_t typeFlags, std::string help) {
    // Only the name is checked for repeats, not the id. If two interfaces answer to one id,
    // FindInterface returns the one added first.
    if (FindInterface(name)) throw std::logic_error(name_ + ": interface " + name + " twice");
    interfaces_.push_back(
        std::make_unique<InterfaceInfo>(std::move(name), iid, kind, typeFlags, std::move(help)));
    return *interfaces_.back();
}
CoClassInfo& TypeLibrary::AddCoClass(std::string name, CLSID clsid, std::uint32_t typeFlags,
                                     std::string help) {
    if (FindCoClass(name)) throw std::logic_error(name_ + ": class " + name + " twice");
    coclasses_.push_back(
        std::make_unique<CoClassInfo>(std::move(name), clsid, typeFlags, std::move(help)));
    return *coclasses_.back();
}

// Scans in the order of adding and returns the first match, or null. The call to front() appears
// only inside decltype and is never run, so an empty container is no problem.
template <class C, class P>
static auto FindIn(const C& items, P pred) -> decltype(items.front().get()) {
    for (const auto& item : items)
        if (pred(*item)) return item.get();
    return nullptr;
}

// Names of library items are compared exactly, case included, here and in the other lookups by
// name below.
const EnumInfo* TypeLibrary::FindEnum(std::string_view name) const noexcept {
    return FindIn(enums_, [&](const EnumInfo& e) { return e.Name() == name; });
}
const AliasInfo* TypeLibrary::FindAlias(std::string_view name) const noexcept {
    return FindIn(aliases_, [&](const AliasInfo& a) { return a.name == name; });
}
const InterfaceInfo* TypeLibrary::FindInterface(std::string_view name) const noexcept {
    return FindIn(interfaces_, [&](const InterfaceInfo& i) { return i.Name() == name; });
}
// Asks Answers rather than comparing Iid, so an older id leads to the current interface.
const InterfaceInfo* TypeLibrary::FindInterface(const IID& iid) const noexcept {
    return FindIn(interfaces_, [&](const InterfaceInfo& i) { return i.Answers(iid); });
}
const CoClassInfo* TypeLibrary::FindCoClass(std::string_view name) const noexcept {
    return FindIn(coclasses_, [&](const CoClassInfo& c) { return c.Name() == name; });
}
const CoClassInfo* TypeLibrary::FindCoClass(const CLSID& clsid) const noexcept {
    return FindIn(coclasses_, [&](const CoClassInfo& c) { return c.Clsid() == clsid; });
}
// For names the caller expects to exist: a missing one throws instead of giving null as
// FindInterface does.
const InterfaceInfo& TypeLibrary::Interface(std::string_view name) const {
    if (auto i = FindInterface(name)) return *i;
    throw std::logic_error(name_ + " has no interface " + std::string(name));
}
const CoClassInfo& TypeLibrary::CoClass(std::string_view name) const {
    if (auto c = FindCoClass(name)) return *c;
    throw std::logic_error(name_ + " has no class " + std::string(name));
}

// ---- Dump ----

namespace {

// Words come out in the order of the table, not of the bits, and a set bit without a table entry
// prints nothing.
void FlagWords(std::vector<std::string>& out, std::uint32_t flags,
               std::initializer_list<std::pair<std::uint32_t, const char*>> names) {
    for (auto [bit, word] : names)
        if (flags & bit) out.emplace_back(word);
}

// An empty list gives "[]", so callers that want no brackets at all test for emptiness first.
std::string Attributes(const std::vector<std::string>& attrs) {
    std::string s = "[";
    for (std::size_t i = 0; i < attrs.size(); ++i)
        s += (i ? ", " : "") + attrs[i];
    return s + "]";
}

// An optional input Long named X with default 0 prints as "[in, optional, defaultvalue(0)] long
// X".
std::string ParamText(const ParamInfo& p) {
    std::vector<std::string> a;
    if (p.flags & ParamFlags::In) a.emplace_back("in");
    if (p.flags & ParamFlags::Out) a.emplace_back("out");
    if (p.flags & ParamFlags::Retval) a.emplace_back("retval");
    if (p.flags & ParamFlags::Optional) a.emplace_back("optional");
    // The default is stored as text and inserted as it stands, without quoting or escaping.
    if (p.defaultValue) a.push_back("defaultvalue(" + *p.defaultValue + ")");
    std::string type = p.type.IdlName();
    if (p.byRef) type += "*";
    return Attributes(a) + " " + type + " " + p.name;
}

void DumpInterface(std::ostringstream& out, const InterfaceInfo& iface) {
    std::vector<std::string> attrs{"uuid(" + UuidText(iface.Iid()) + ")"};
    if (!iface.HelpString().empty())
        attrs.push_back("helpstring(" + Quoted(iface.HelpString()) + ")");
    FlagWords(attrs, iface.Flags(),
              {{TypeFlags::Hidden, "hidden"},
               {TypeFlags::Dual, "dual"},
               {TypeFlags::NonExtensible, "nonextensible"},
               {TypeFlags::OleAutomation, "oleautomation"},
               {TypeFlags::Restricted, "restricted"}});
    // alsoanswers is not a MIDL attribute, so a dump that contains it is not plain IDL.
    for (const auto& old : iface.OlderIids())
        attrs.push_back("alsoanswers(" + UuidText(old) + ")");
    bool disp = iface.Kind() == InterfaceKind::DispInterface;
    out << "    " << Attributes(attrs) << "\n    " << (disp ? "dispinterface " : "interface ")
        << iface.Name() << (disp ? "" : " : IDispatch") << " {\n";
    if (disp) out << "        methods:\n";
    // Each accessor gets a line of its own, so a readable and writable property appears twice with
    // the same id.
    for (const auto& f : iface.Funcs()) {
        // The read entry of the font's Size has id 2, so its attributes start with "id(0x2)", then
        // "propget", and the line goes on with "double Size();".
        std::vector<std::string> a{"id(" + IdText(f.id) + ")"};
        switch (f.kind) {
        case InvokeKind::PropertyGet:
            a.emplace_back("propget");
            break;
        case InvokeKind::PropertyPut:
            a.emplace_back("propput");
            break;
        case InvokeKind::PropertyPutRef:
            a.emplace_back("propputref");
            break;
        case InvokeKind::Method:
            break;
        }
        FlagWords(a, f.flags,
                  {{FuncFlags::Restricted, "restricted"},
                   {FuncFlags::Bindable, "bindable"},
                   {FuncFlags::RequestEdit, "requestedit"},
                   {FuncFlags::DisplayBind, "displaybind"},
                   {FuncFlags::DefaultBind, "defaultbind"},
                   {FuncFlags::Hidden, "hidden"},
                   {FuncFlags::UiDefault, "uidefault"},
                   {FuncFlags::NonBrowsable, "nonbrowsable"},
                   {FuncFlags::Replaceable, "replaceable"},
                   {FuncFlags::ImmediateBind, "immediatebind"}});
        if (!f.helpString.empty()) a.push_back("helpstring(" + Quoted(f.helpString) + ")");
        if (!f.category.empty()) a.push_back("category(" + Quoted(f.category) + ")");
        out << "        " << Attributes(a) << " " << f.result.IdlName() << " " << f.name << "(";
        for (std::size_t i = 0; i < f.params.size(); ++i)
            out << (i ? ", " : "") << ParamText(f.params[i]);
        out << ");\n";
    }
    out << "    };\n\n";
}

} // namespace

// Prints enumerations, aliases, interfaces and classes in that order, each group in the order of
// adding. The same sequence of builder calls therefore gives the same text, which lets two dumps
// be compared.
std::string TypeLibrary::Dump() const {
    std::ostringstream out;
    // For the library in StdObjects.cpp, built with 2, 0 and 0, this gives "version(2.0)" and
    // "lcid(0x0)".
    std::vector<std::string> attrs{"uuid(" + UuidText(libid_) + ")",
                                   "version(" + VersionText() + ")", "lcid(" + Hex(lcid_) + ")"};
    if (!help_.empty()) attrs.push_back("helpstring(" + Quoted(help_) + ")");
    FlagWords(attrs, flags_,
              {{LibFlags::Restricted, "restricted"},
               {LibFlags::Control, "control"},
               {LibFlags::Hidden, "hidden"}});
    out << Attributes(attrs) << "\nlibrary " << name_ << "\n{\n";
    for (const auto& e : enums_) {
        std::vector<std::string> a;
        // A null uuid is left out. If there is no help text either, the brackets vanish and the
        // line is just "typedef enum {".
        if (!e->Uuid().IsNull()) a.push_back("uuid(" + UuidText(e->Uuid()) + ")");
        if (!e->HelpString().empty()) a.push_back("helpstring(" + Quoted(e->HelpString()) + ")");
        out << "    typedef " << (a.empty() ? "" : Attributes(a) + " ") << "enum {\n";
        for (std::size_t i = 0; i < e->Members().size(); ++i) {
            const auto& m = e->Members()[i];
            out << "        ";
            if (!m.helpString.empty()) out << "[helpstring(" << Quoted(m.helpString) << ")] ";
            // A comma follows each member but the last: with three members, i + 1 is 1, 2 and 3,
            // and only the first two are below the size.
            out << m.name << " = " << m.value << (i + 1 < e->Members().size() ? "," : "") << "\n";
        }
        out << "    } " << e->Name() << ";\n\n";
    }
    for (const auto& a : aliases_) {
        std::vector<std::string> at;
        if (!a->uuid.IsNull()) at.push_back("uuid(" + UuidText(a->uuid) + ")");
        if (!a->helpString.empty()) at.push_back("helpstring(" + Quoted(a->helpString) + ")");
        FlagWords(at, a->flags,
                  {{TypeFlags::Hidden, "hidden"}, {TypeFlags::Restricted, "restricted"}});
        out << "    typedef " << (at.empty() ? "" : Attributes(at) + " ") << a->target.IdlName()
            << " " << a->name << ";\n\n";
    }
    for (const auto& i : interfaces_)
        DumpInterface(out, *i);
    for (const auto& c : coclasses_) {
        std::vector<std::string> a{"uuid(" + UuidText(c->Clsid()) + ")"};
        if (!c->HelpString().empty()) a.push_back("helpstring(" + Quoted(c->HelpString()) + ")");
        FlagWords(a, c->Flags(),
                  {{TypeFlags::AppObject, "appobject"},
                   {TypeFlags::Licensed, "licensed"},
                   {TypeFlags::Hidden, "hidden"},
                   {TypeFlags::Control, "control"}});
        // Reports a missing flag, so it cannot be part of the FlagWords table, which reacts only
        // to set bits.
        if (!(c->Flags() & TypeFlags::CanCreate)) a.emplace_back("noncreatable");
        out << "    " << Attributes(a) << "\n    coclass " << c->Name() << " {\n";
        for (const auto& ii : c->Interfaces()) {
            std::vector<std::string> ia;
            // Shows the mark as it was given. An interface that DefaultInterface picks merely
            // because it comes first is not printed as default.
            if (ii.isDefault) ia.emplace_back("default");
            if (ii.isSource) ia.emplace_back("source");
            out << "        " << (ia.empty() ? "" : Attributes(ia) + " ")
                << (ii.iface->Kind() == InterfaceKind::DispInterface ? "dispinterface "
                                                                     : "interface ")
                << ii.iface->Name() << ";\n";
        }
        out << "    };\n\n";
    }
    out << "};\n";
    return out.str();
}

} // namespace tavelo::platform::com
