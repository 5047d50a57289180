/*
 * Backs the userdata that scripts use as objects: reads, assignments and method calls become an
 * Invoke on the object's dispatch interface or a change to the site's extender values.
 * InstallObjects must run first, since it registers the metatable and the type library that the
 * other functions look up. Each userdata holds a shared pointer to an ObjectHandle, so marking one
 * handle dead cuts off all the userdata that share it. Index and NewIndex both resolve the name
 * through FieldAt and then dispatch inside Guarded, holding their own reference to the object.
 */
#include "host/LuaControls.h"

#include "host/LuaValues.h"

#include <string_view>
#include <unordered_map>

namespace tavelo::host {

namespace com = platform::com;
namespace control = platform::control;
using com::InvokeKind;

namespace {

constexpr const char* ObjectType = "tavelo.Object";
constexpr const char* TypesKey = "tavelo.TypeLibrary";

// The reference points into the userdata's own memory, so it is good only while Lua keeps that
// userdata reachable. Any other kind of value raises Lua's argument error.
HandlePtr& HandleAt(lua_State* L, int index) {
    return *static_cast<HandlePtr*>(luaL_checkudata(L, index, ObjectType));
}

// The handle of a live object, or a Lua error 91.
ObjectHandle& LiveHandle(lua_State* L, int index) {
    HandlePtr& h = HandleAt(L, index);
    if (!h || !h->alive || !h->object)
        RaiseRuntimeError(L, com::DispatchError::ObjectNotSet,
                          "Object variable not set: " + (h ? h->name : std::string("object")) +
                              " was destroyed with its form");
    return *h;
}

// Member lookups by the exact name a script writes, cached per interface; the first lookup of
// a spelling goes through the interface's case-blind search.
const com::MemberInfo* FindMember(const com::InterfaceInfo& iface, std::string_view name) {
    // Keyed by address and kept for the life of the process, so an interface description must not
    // be freed and its address reused. A failed lookup is stored too, as null, and is not searched
    // again. There is no lock: lookups belong on one thread.
    static std::unordered_map<const com::InterfaceInfo*,
                              std::unordered_map<std::string, const com::MemberInfo*>>
        cache;
    auto& members = cache[&iface];
    std::string key(name);
    if (auto it = members.find(key); it != members.end()) return it->second;
    const com::MemberInfo* m = iface.FindMember(name);
    members.emplace(std::move(key), m);
    return m;
}

const com::TypeLibrary* TypesOf(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, TypesKey);
    // Gives null both when no library was installed and when a null one was stored.
    auto* types = static_cast<const com::TypeLibrary*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return types;
}

// A Lua value for a declared type: enumeration members by name, everything else as it is.
com::Variant ValueFor(lua_State* L, int index, const com::TypeRef& type) {
    // Error 380 needs a known enumeration that lacks the name. Without a library, or with an
    // enumeration the library does not have, the string goes on unchanged through ToVariant.
    if (type.base == com::BaseType::Enum && lua_type(L, index) == LUA_TSTRING) {
        const std::string_view name = lua_tostring(L, index);
        if (const com::TypeLibrary* types = TypesOf(L))
            if (const com::EnumInfo* e = types->FindEnum(type.name)) {
                if (const com::EnumMember* m = e->Find(name)) return com::Variant(m->value);
                RaiseRuntimeError(L, 380,
                                  "Invalid property value: " + type.name + " has no member '" +
                                      std::string(name) + "'");
            }
    }
    return ToVariant(L, index);
}

// The container's extender properties: Name (read-only), the placement in twips, and three
// flags; each names its field of the extender values.
struct ExtenderField {
    std::string_view name;
    // At most one of the two pointers is set. Both null marks Name, which PushExtender reads as
    // text and SetExtender refuses to write.
    std::int32_t control::ExtenderValues::*number = nullptr;
    bool control::ExtenderValues::*flag = nullptr;
};

constexpr ExtenderField ExtenderFields[] = {
    {"Name"},
    {"Left", &control::ExtenderValues::left},
    {"Top", &control::ExtenderValues::top},
    {"Width", &control::ExtenderValues::width},
    {"Height", &control::ExtenderValues::height},
    {"TabIndex", &control::ExtenderValues::tabIndex},
    {"Visible", nullptr, &control::ExtenderValues::visible},
    {"TabStop", nullptr, &control::ExtenderValues::tabStop},
};

const ExtenderField* ExtenderOf(std::string_view key) {
    for (const ExtenderField& f : ExtenderFields)
        if (com::EqualsNoCase(f.name, key)) return &f;
    return nullptr;
}

void PushExtender(lua_State* L, const control::SitedControl& site, const ExtenderField& f) {
    const auto& e = site.ExtenderProperties();
    if (f.number)
        lua_pushinteger(L, e.*f.number);
    else if (f.flag)
        lua_pushboolean(L, e.*f.flag);
    else
        lua_pushlstring(L, e.name.data(), e.name.size());
}

void SetExtender(control::SitedControl& site, const ExtenderField& f, const com::Variant& v) {
    if (!f.number && !f.flag) com::RaiseDispatchError(com::DispatchError::ReadOnly, f.name);
    // A copy, so a conversion that throws below leaves the site as it was. All the values are then
    // handed back, whichever one changed.
    auto e = site.ExtenderProperties();
    if (f.flag) e.*f.flag = v.ToBoolean();
    if (f.number) e.*f.number = v.ToLong();
    // Through the site, so the control hears of the change.
    site.Move(e.left, e.top, e.width, e.height);
    site.setVisible(e.visible);
    site.setTabIndex(e.tabIndex);
    site.setTabStop(e.tabStop);
}

// obj:Method(...) or obj.Method(...): upvalue 1 the object userdata, 2 the DISPID.
int CallMethod(lua_State* L) {
    ObjectHandle& h = LiveHandle(L, lua_upvalueindex(1));
    const auto id = static_cast<com::DispId>(lua_tointeger(L, lua_upvalueindex(2)));
    int first = 1;
    // With obj:Method(x) the object itself is argument 1 and is skipped; with obj.Method(x) the
    // arguments start at 1. The test is for the very same userdata, so another userdata for the
    // same object counts as an argument.
    if (lua_gettop(L) >= 1 && lua_rawequal(L, 1, lua_upvalueindex(1))) first = 2;
    const com::MemberInfo* m = h.object->TypeInfo().FindMember(id);
    const com::FuncInfo* f =
        m && m->method >= 0 ? &h.object->TypeInfo().Funcs()[static_cast<std::size_t>(m->method)]
                            : nullptr;
    std::vector<com::Variant> args;
    for (int i = first; i <= lua_gettop(L); ++i) {
        // Position among the declared parameters: in a colon call, stack index 2 is parameter 0
        // and index 3 is parameter 1. Arguments beyond the declared ones are converted without a
        // type and left for Invoke to judge.
        const std::size_t p = static_cast<std::size_t>(i - first);
        args.push_back(f && p < f->params.size() ? ValueFor(L, i, f->params[p].type)
                                                 : ToVariant(L, i));
    }
    com::DispatchPtr object = h.object; // a handler run by the call may close the form
    return Guarded(L, [&] {
        PushVariant(L, object->Invoke(id, InvokeKind::Method, args));
        return 1;
    });
}

// The field t[k] names (object at 1, name at 2): an extender property of a sited control,
// or a member of the object's interface; a Lua error 438 when it is neither.
struct Field {
    ObjectHandle& handle;
    // Exactly one of these two is set, because FieldAt raises an error rather than return neither.
    // Callers therefore use member unchecked once extender is null.
    const ExtenderField* extender;
    const com::MemberInfo* member;
};

Field FieldAt(lua_State* L) {
    ObjectHandle& h = LiveHandle(L, 1);
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 2, &size);
    const std::string_view key(text, size);
    // Extender names win over the control's own members of the same name. An object without a
    // site, such as a font, skips this step, so its Name is looked up in its own interface.
    if (h.site)
        if (const ExtenderField* f = ExtenderOf(key)) return {h, f, nullptr};
    const com::MemberInfo* m = FindMember(h.object->TypeInfo(), key);
    if (!m)
        RaiseRuntimeError(L, com::DispatchError::NotSupported,
                          std::string(com::DispatchErrorText(com::DispatchError::NotSupported)) +
                              ": " + std::string(key));
    return {h, nullptr, m};
}

int Index(lua_State* L) {
    const Field field = FieldAt(L);
    ObjectHandle& h = field.handle;
    const com::MemberInfo* m = field.member;
    if (field.extender) {
        PushExtender(L, *h.site, *field.extender);
        return 1;
    }
    // Reading a method does not call it but gives a closure, with the upvalues in the order
    // CallMethod expects. A member that also has a property get is read at once instead.
    if (m->get < 0 && m->method >= 0) {
        lua_pushvalue(L, 1);
        lua_pushinteger(L, m->id);
        lua_pushcclosure(L, CallMethod, 2);
        return 1;
    }
    com::DispatchPtr object = h.object;
    // Decided by the declared result type, not by the value: the bits -2147483633 read as
    // 2147483663 from a colour property, but go through PushVariant as they are from any other.
    const bool colour =
        m->get >= 0 && object->TypeInfo().Funcs()[static_cast<std::size_t>(m->get)].result.base ==
                           com::BaseType::OleColor;
    return Guarded(L, [&] {
        const com::Variant v = object->Invoke(m->id, InvokeKind::PropertyGet, {});
        // Colours read as the unsigned 32-bit values scripts write them as (0x8000000F).
        if (const auto* bits = v.Get<std::int32_t>(); colour && bits)
            lua_pushinteger(L, static_cast<std::uint32_t>(*bits));
        else
            PushVariant(L, v);
        return 1;
    });
}

int NewIndex(lua_State* L) {
    const Field field = FieldAt(L);
    ObjectHandle& h = field.handle;
    const com::MemberInfo* m = field.member;
    if (field.extender) {
        // Converted without a declared type, as SetExtender coerces it to the field's boolean or
        // number.
        com::Variant v = ToVariant(L, 3);
        return Guarded(L, [&] {
            SetExtender(*h.site, *field.extender, v);
            return 0;
        });
    }
    const com::InterfaceInfo& iface = h.object->TypeInfo();
    // The property let supplies the declared type, or the property set when there is no let. With
    // neither, the value is converted plainly and Invoke decides what becomes of the assignment.
    const int entry = m->put >= 0 ? m->put : m->putRef;
    com::Variant value =
        entry >= 0 && !iface.Funcs()[static_cast<std::size_t>(entry)].params.empty()
            ? ValueFor(L, 3, iface.Funcs()[static_cast<std::size_t>(entry)].params.front().type)
            : ToVariant(L, 3);
    // An object still goes as a property let when the member has no property set.
    const InvokeKind kind =
        value.IsObject() && m->putRef >= 0 ? InvokeKind::PropertyPutRef : InvokeKind::PropertyPut;
    com::DispatchPtr object = h.object;
    return Guarded(L, [&] {
        object->Invoke(m->id, kind, std::span<com::Variant>(&value, 1));
        return 0;
    });
}

int ToString(lua_State* L) {
    // Uses HandleAt rather than LiveHandle so that a destroyed control can still be printed
    // without raising error 91.
    const HandlePtr& h = HandleAt(L, 1);
    std::string text = h && h->object               ? h->object->TypeInfo().Name()
                       : h && !h->className.empty() ? h->className
                                                    : std::string("Object");
    // Drops the underscore that leads an interface name: a dead control DateBox1 of interface
    // _DateBox prints as "DateBox DateBox1 (destroyed)".
    if (!text.empty() && text[0] == '_') text.erase(0, 1);
    if (h && !h->name.empty()) text += " " + h->name;
    if (!h || !h->alive) text += " (destroyed)";
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int Equal(lua_State* L) {
    auto* a = static_cast<HandlePtr*>(luaL_testudata(L, 1, ObjectType));
    auto* b = static_cast<HandlePtr*>(luaL_testudata(L, 2, ObjectType));
    // Compares the objects, not the handles, since PushObject makes a new handle each time. As
    // table keys two such userdata remain different, because Lua does not consult __eq there.
    lua_pushboolean(L, a && b && *a && *b && (*a)->object == (*b)->object);
    return 1;
}

int Collect(lua_State* L) {
    // Lua owns the memory, so only the destructor runs, pairing with the placement new in
    // PushHandle.
    HandleAt(L, 1).~HandlePtr();
    return 0;
}

} // namespace

void InstallObjects(lua_State* L, const com::TypeLibrary* types) {
    luaL_newmetatable(L, ObjectType);
    const luaL_Reg methods[] = {{"__index", Index},       {"__newindex", NewIndex},
                                {"__tostring", ToString}, {"__eq", Equal},
                                {"__gc", Collect},        {nullptr, nullptr}};
    luaL_setfuncs(L, methods, 0);
    lua_pop(L, 1);

    // Only the pointer is stored, so the library must outlive the script's use of it. The const is
    // cast away to fit Lua's void pointer, and TypesOf puts it back.
    lua_pushlightuserdata(L, const_cast<com::TypeLibrary*>(types));
    lua_setfield(L, LUA_REGISTRYINDEX, TypesKey);
    if (!types) return;
    for (const auto& e : types->Enums()) {
        lua_createtable(L, 0, static_cast<int>(e->Members().size()));
        for (const auto& m : e->Members()) {
            lua_pushinteger(L, m.value);
            // The value is on top of the stack and the enumeration's table just below it, hence
            // -2.
            lua_setfield(L, -2, m.name.c_str());
        }
        lua_setglobal(L, e->Name().c_str());
    }
}

void PushHandle(lua_State* L, HandlePtr handle) {
    void* memory = lua_newuserdatauv(L, sizeof(HandlePtr), 0);
    // The handle is constructed before the metatable is attached, so __gc cannot run on raw
    // memory.
    new (memory) HandlePtr(std::move(handle));
    luaL_setmetatable(L, ObjectType);
}

void PushObject(lua_State* L, com::DispatchPtr object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    auto h = std::make_shared<ObjectHandle>();
    h->object = std::move(object);
    PushHandle(L, std::move(h));
}

com::DispatchPtr CheckedObjectAt(lua_State* L, int index) {
    if (!luaL_testudata(L, index, ObjectType)) return nullptr;
    return LiveHandle(L, index).object;
}

void PublishControl(lua_State* L, const HandlePtr& handle) {
    // Shares the caller's handle instead of making a new one, so that marking it dead reaches the
    // script's global and every copy of it.
    PushHandle(L, handle);
    lua_setglobal(L, handle->name.c_str());
}

} // namespace tavelo::host
