#pragma once
// The type-information model: what a type library says about a component library — its
// enumerations, aliases, interfaces (dual or dispatch-only) with their members, and the
// classes that implement them. It is built once, in code, as plain tables (see the builders
// below) and is then read-only; every lookup is by DISPID or by member name (names compare
// without regard to ASCII case, as the automation runtime does). Misuse while building (a
// duplicate DISPID of the same kind, an unknown interface name) throws std::logic_error:
// it is a fault of the table, not of a caller. Dump() writes any library as IDL-like text.
#include "platform/com/Guid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavelo::platform::com {

using DispId = std::int32_t;
using LCID = std::uint32_t;

// Standard dispatch identifiers.
inline constexpr DispId DISPID_UNKNOWN = -1;
inline constexpr DispId DISPID_VALUE = 0;
inline constexpr DispId DISPID_PROPERTYPUT = -3;
inline constexpr DispId DISPID_FONT = -512; // the font of a control

// The types a member, parameter or alias can have. OleColor, Font and Picture are the
// standard colour, font and picture types; Enum and Interface name a type of the library
// (TypeRef::name).
enum class BaseType : std::uint8_t {
    Void,
    Boolean, // automation boolean (0 / -1)
    Integer, // 16-bit
    Long,    // 32-bit
    Single,
    Double,
    Date,
    String,
    Variant,
    OleColor,  // 32-bit colour; the high bit marks a system colour
    Font,      // standard font object
    Picture,   // standard picture object
    Object,    // any dispatchable object
    Enum,      // a library enumeration (32-bit values)
    Interface, // a library interface, by name
};

struct TypeRef {
    BaseType base = BaseType::Void;
    std::string name; // Enum and Interface only

    static TypeRef Void() { return {BaseType::Void, {}}; }
    static TypeRef Boolean() { return {BaseType::Boolean, {}}; }
    static TypeRef Integer() { return {BaseType::Integer, {}}; }
    static TypeRef Long() { return {BaseType::Long, {}}; }
    static TypeRef Single() { return {BaseType::Single, {}}; }
    static TypeRef Double() { return {BaseType::Double, {}}; }
    static TypeRef Date() { return {BaseType::Date, {}}; }
    static TypeRef String() { return {BaseType::String, {}}; }
    static TypeRef Variant() { return {BaseType::Variant, {}}; }
    static TypeRef OleColor() { return {BaseType::OleColor, {}}; }
    static TypeRef Font() { return {BaseType::Font, {}}; }
    static TypeRef Picture() { return {BaseType::Picture, {}}; }
    static TypeRef Object() { return {BaseType::Object, {}}; }
    static TypeRef Enum(std::string enumName) { return {BaseType::Enum, std::move(enumName)}; }
    static TypeRef Interface(std::string n) { return {BaseType::Interface, std::move(n)}; }

    // Object-valued types take put-by-reference ("set") rather than "let".
    bool IsObject() const noexcept {
        return base == BaseType::Font || base == BaseType::Picture || base == BaseType::Object ||
               base == BaseType::Interface;
    }
    // The name as IDL writes it: "long", "OLE_COLOR", "Font", "eAppearance", …
    std::string IdlName() const;
    friend bool operator==(const TypeRef&, const TypeRef&) = default;
};

// How a member is called (bits, so a caller may combine get and method).
enum class InvokeKind : std::uint8_t {
    Method = 1,
    PropertyGet = 2,
    PropertyPut = 4,    // let
    PropertyPutRef = 8, // set
};

// Member flags (bits).
namespace FuncFlags {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Restricted = 0x1;
inline constexpr std::uint32_t Source = 0x2;
inline constexpr std::uint32_t Bindable = 0x4;
inline constexpr std::uint32_t RequestEdit = 0x8;
inline constexpr std::uint32_t DisplayBind = 0x10;
inline constexpr std::uint32_t DefaultBind = 0x20;
inline constexpr std::uint32_t Hidden = 0x40;
inline constexpr std::uint32_t UiDefault = 0x200;
inline constexpr std::uint32_t NonBrowsable = 0x400;
inline constexpr std::uint32_t Replaceable = 0x800;
inline constexpr std::uint32_t ImmediateBind = 0x1000;
} // namespace FuncFlags

// Interface, class and library flags (bits).
namespace TypeFlags {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t AppObject = 0x1;
inline constexpr std::uint32_t CanCreate = 0x2;
inline constexpr std::uint32_t Licensed = 0x4;
inline constexpr std::uint32_t PreDeclId = 0x8;
inline constexpr std::uint32_t Hidden = 0x10;
inline constexpr std::uint32_t Control = 0x20;
inline constexpr std::uint32_t Dual = 0x40;
inline constexpr std::uint32_t NonExtensible = 0x80;
inline constexpr std::uint32_t OleAutomation = 0x100;
inline constexpr std::uint32_t Restricted = 0x200;
inline constexpr std::uint32_t Aggregatable = 0x400;
inline constexpr std::uint32_t Replaceable = 0x800;
inline constexpr std::uint32_t Dispatchable = 0x1000;
} // namespace TypeFlags
namespace LibFlags {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Restricted = 0x1;
inline constexpr std::uint32_t Control = 0x2;
inline constexpr std::uint32_t Hidden = 0x4;
inline constexpr std::uint32_t HasDiskImage = 0x8;
} // namespace LibFlags

// Parameter flags (bits).
namespace ParamFlags {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t In = 0x1;
inline constexpr std::uint32_t Out = 0x2;
inline constexpr std::uint32_t Retval = 0x8;
inline constexpr std::uint32_t Optional = 0x10;
inline constexpr std::uint32_t InOut = In | Out;
} // namespace ParamFlags

struct ParamInfo {
    std::string name;
    TypeRef type;
    std::uint32_t flags = ParamFlags::In;
    bool byRef = false; // passed by reference: the callee's changes are read back
    std::optional<std::string> defaultValue; // IDL text of an optional parameter's default

    // Convenience: a by-reference in/out parameter, as every event parameter is.
    static ParamInfo ByRef(std::string n, TypeRef t) {
        return {std::move(n), std::move(t), ParamFlags::InOut, true, std::nullopt};
    }
    static ParamInfo ByVal(std::string n, TypeRef t) {
        return {std::move(n), std::move(t), ParamFlags::In, false, std::nullopt};
    }
};

// One callable entry: a method, a property get, let or set. A property is two entries
// (get + let, or get + set) sharing a name and a DISPID.
struct FuncInfo {
    std::string name;
    DispId id = DISPID_UNKNOWN;
    InvokeKind kind = InvokeKind::Method;
    std::vector<ParamInfo> params; // for let/set: the one value parameter
    TypeRef result;                // for get and methods; Void for let/set
    std::uint32_t flags = FuncFlags::None;
    std::string helpString;
    std::string category; // property-browser category, empty = none
};

// The entries sharing one DISPID (a member as a caller sees it). Indices into
// InterfaceInfo::Funcs(), -1 where absent.
struct MemberInfo {
    std::string name;
    DispId id = DISPID_UNKNOWN;
    int method = -1, get = -1, put = -1, putRef = -1;
    bool IsProperty() const noexcept { return get >= 0 || put >= 0 || putRef >= 0; }
};

// Optional attributes of a member, for the builders.
struct MemberOptions {
    std::string help;
    std::string category;
    std::uint32_t flags = FuncFlags::None;
};

// Which entries a property gets.
enum class Access : std::uint8_t { Get, Let, GetLet, GetSet, GetLetSet };

enum class InterfaceKind : std::uint8_t {
    Dual,          // derived from IDispatch, callable by DISPID and through its slots
    DispInterface, // dispatch only; event interfaces are these
};

class InterfaceInfo {
  public:
    InterfaceInfo(std::string name, IID iid, InterfaceKind kind, std::uint32_t typeFlags,
                  std::string help = {});

    const std::string& Name() const noexcept { return name_; }
    const IID& Iid() const noexcept { return iid_; }
    InterfaceKind Kind() const noexcept { return kind_; }
    std::uint32_t Flags() const noexcept { return flags_; }
    const std::string& HelpString() const noexcept { return help_; }
    // Earlier identifiers of the same interface that objects still answer to.
    const std::vector<IID>& OlderIids() const noexcept { return older_; }
    bool Answers(const IID& iid) const noexcept;

    // ---- builders (chainable; entries are kept in the order added) ----
    InterfaceInfo& Property(std::string name, DispId id, TypeRef type, Access access,
                            MemberOptions options = {});
    InterfaceInfo& Method(std::string name, DispId id, std::vector<ParamInfo> params = {},
                          TypeRef result = TypeRef::Void(), MemberOptions options = {});
    // An event of a source interface: a method whose parameters the sinks receive.
    InterfaceInfo& Event(std::string name, DispId id, std::vector<ParamInfo> params = {},
                         MemberOptions options = {});
    // Any single entry, as it stands.
    InterfaceInfo& Add(FuncInfo func);
    InterfaceInfo& AlsoAnswers(IID olderIid);

    // ---- lookups ----
    const std::vector<FuncInfo>& Funcs() const noexcept { return funcs_; }
    const std::vector<MemberInfo>& Members() const noexcept { return members_; }
    const MemberInfo* FindMember(DispId id) const noexcept;
    const MemberInfo* FindMember(std::string_view name) const noexcept; // any ASCII case
    const FuncInfo* Find(DispId id, InvokeKind kind) const noexcept;
    const FuncInfo* Find(std::string_view name, InvokeKind kind) const noexcept;
    DispId IdOfName(std::string_view name) const noexcept; // DISPID_UNKNOWN when absent

  private:
    MemberInfo& MemberFor(const std::string& name, DispId id);

    std::string name_;
    IID iid_;
    InterfaceKind kind_;
    std::uint32_t flags_;
    std::string help_;
    std::vector<IID> older_;
    std::vector<FuncInfo> funcs_;
    std::vector<MemberInfo> members_;
    std::unordered_map<DispId, std::size_t> byId_;        // -> members_ index
    std::unordered_map<std::string, std::size_t> byName_; // lower-case name -> members_ index
};

struct EnumMember {
    std::string name; // may contain blanks ("Left Justify")
    std::int32_t value = 0;
    std::string helpString;
};

class EnumInfo {
  public:
    EnumInfo(std::string name, Guid uuid = {}, std::string help = {});
    EnumInfo& Value(std::string name, std::int32_t value, std::string help = {});

    const std::string& Name() const noexcept { return name_; }
    const Guid& Uuid() const noexcept { return uuid_; }
    const std::string& HelpString() const noexcept { return help_; }
    const std::vector<EnumMember>& Members() const noexcept { return members_; }
    const EnumMember* Find(std::int32_t value) const noexcept;
    const EnumMember* Find(std::string_view name) const noexcept;

  private:
    std::string name_;
    Guid uuid_;
    std::string help_;
    std::vector<EnumMember> members_;
};

// A typedef entry: a second name for a type (e.g. an older interface kept under its own name).
struct AliasInfo {
    std::string name;
    Guid uuid;
    TypeRef target;
    std::string helpString;
    std::uint32_t flags = TypeFlags::None;
};

struct ImplementedInterface {
    const InterfaceInfo* iface = nullptr;
    bool isDefault = false;
    bool isSource = false; // an event interface the class raises
};

class CoClassInfo {
  public:
    CoClassInfo(std::string name, CLSID clsid, std::uint32_t typeFlags, std::string help = {});

    const std::string& Name() const noexcept { return name_; }
    const CLSID& Clsid() const noexcept { return clsid_; }
    std::uint32_t Flags() const noexcept { return flags_; }
    bool IsControl() const noexcept { return (flags_ & TypeFlags::Control) != 0; }
    const std::string& HelpString() const noexcept { return help_; }
    const std::vector<ImplementedInterface>& Interfaces() const noexcept { return interfaces_; }
    // The default interface and the default source (event) interface; nullptr when none.
    const InterfaceInfo* DefaultInterface() const noexcept;
    const InterfaceInfo* DefaultSource() const noexcept;
    // True when the class implements or raises the interface (older identifiers included).
    bool Implements(const IID& iid) const noexcept;

    CoClassInfo& Implements(const InterfaceInfo& iface, bool isDefault = true);
    CoClassInfo& Source(const InterfaceInfo& iface, bool isDefault = true);

  private:
    std::string name_;
    CLSID clsid_;
    std::uint32_t flags_;
    std::string help_;
    std::vector<ImplementedInterface> interfaces_;
};

// A whole library. Entries live as long as the library and never move, so references and
// pointers handed out stay valid.
class TypeLibrary {
  public:
    TypeLibrary(std::string name, Guid libid, std::uint16_t major, std::uint16_t minor, LCID lcid,
                std::uint32_t libFlags, std::string help = {});
    TypeLibrary(const TypeLibrary&) = delete;
    TypeLibrary& operator=(const TypeLibrary&) = delete;
    // Moving keeps every entry where it is (entries live on the heap).
    TypeLibrary(TypeLibrary&&) noexcept = default;

    const std::string& Name() const noexcept { return name_; }
    const Guid& LibId() const noexcept { return libid_; }
    std::uint16_t MajorVersion() const noexcept { return major_; }
    std::uint16_t MinorVersion() const noexcept { return minor_; }
    std::string VersionText() const; // "2.1"
    LCID Lcid() const noexcept { return lcid_; }
    std::uint32_t Flags() const noexcept { return flags_; }
    const std::string& HelpString() const noexcept { return help_; }

    // ---- builders: each returns the new entry for further building ----
    EnumInfo& AddEnum(std::string name, Guid uuid = {}, std::string help = {});
    AliasInfo& AddAlias(AliasInfo alias);
    InterfaceInfo& AddInterface(std::string name, IID iid, InterfaceKind kind,
                                std::uint32_t typeFlags, std::string help = {});
    CoClassInfo& AddCoClass(std::string name, CLSID clsid, std::uint32_t typeFlags,
                            std::string help = {});

    // ---- lookups (nullptr when absent; names compare exactly) ----
    const EnumInfo* FindEnum(std::string_view name) const noexcept;
    const AliasInfo* FindAlias(std::string_view name) const noexcept;
    const InterfaceInfo* FindInterface(std::string_view name) const noexcept;
    const InterfaceInfo* FindInterface(const IID& iid) const noexcept; // older IIDs too
    const CoClassInfo* FindCoClass(std::string_view name) const noexcept;
    const CoClassInfo* FindCoClass(const CLSID& clsid) const noexcept;
    // Like the Find* above, but a missing entry is a fault of the caller's table.
    const InterfaceInfo& Interface(std::string_view name) const;
    const CoClassInfo& CoClass(std::string_view name) const;

    const std::vector<std::unique_ptr<EnumInfo>>& Enums() const noexcept { return enums_; }
    const std::vector<std::unique_ptr<AliasInfo>>& Aliases() const noexcept { return aliases_; }
    const std::vector<std::unique_ptr<InterfaceInfo>>& Interfaces() const noexcept {
        return interfaces_;
    }
    const std::vector<std::unique_ptr<CoClassInfo>>& CoClasses() const noexcept {
        return coclasses_;
    }

    // IDL-like text of the whole library: attributes, enumerations, aliases, interfaces
    // with every entry (id, kind, flags, help string, category), and classes.
    std::string Dump() const;

  private:
    std::string name_;
    Guid libid_;
    std::uint16_t major_, minor_;
    LCID lcid_;
    std::uint32_t flags_;
    std::string help_;
    std::vector<std::unique_ptr<EnumInfo>> enums_;
    std::vector<std::unique_ptr<AliasInfo>> aliases_;
    std::vector<std::unique_ptr<InterfaceInfo>> interfaces_;
    std::vector<std::unique_ptr<CoClassInfo>> coclasses_;
};

// ASCII lower-case copy, the key of case-blind member lookups, and the matching comparison.
std::string LowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept;

} // namespace tavelo::platform::com
