/*
 * Describes fonts and pictures in one shared type library and answers late-bound calls on them. An
 * Invoke first goes through Entry, which checks the id, the kind of call and the argument count
 * against the interface description; then a switch on the id reads or writes the wrapped gdi
 * object. The ids therefore tie the description and the switches together and must change in both.
 * The functions at the end move shared pointers in and out of Variants through ObjectAdapter.
 */
#include "platform/com/StdObjects.h"

#include "platform/com/Dispatch.h"

namespace tavelo::platform::com {

namespace {

// Identifiers of the standard font and picture members.
constexpr DispId kFontName = 0, kFontSize = 2, kFontBold = 3, kFontItalic = 4, kFontUnderline = 5,
                 kFontStrikethrough = 6, kFontWeight = 7, kFontCharset = 8;
// Ids count only within their own interface, so Handle and the font's Name can both be 0, the COM
// default member.
constexpr DispId kPicHandle = 0, kPicType = 3, kPicWidth = 4, kPicHeight = 5;

TypeLibrary BuildStandardTypes() {
    TypeLibrary lib("StdTypes", Guid::FromString("{7D2A4F10-6C3B-4E58-B1A9-3F0E6D2C5A71}"), 2, 0, 0,
                    LibFlags::None, "Standard font and picture types");
    // GetLet registers a PropertyGet and a PropertyPut but no PropertyPutRef, which is why Entry
    // folds PutRef into Put.
    constexpr auto rw = Access::GetLet;
    lib.AddInterface("Font", Guid::FromString("{7D2A4F11-6C3B-4E58-B1A9-3F0E6D2C5A71}"),
                     InterfaceKind::DispInterface, TypeFlags::Dispatchable)
        .Property("Name", kFontName, TypeRef::String(), rw)
        .Property("Size", kFontSize, TypeRef::Double(), rw)
        .Property("Bold", kFontBold, TypeRef::Boolean(), rw)
        .Property("Italic", kFontItalic, TypeRef::Boolean(), rw)
        .Property("Underline", kFontUnderline, TypeRef::Boolean(), rw)
        .Property("Strikethrough", kFontStrikethrough, TypeRef::Boolean(), rw)
        .Property("Weight", kFontWeight, TypeRef::Integer(), rw)
        .Property("Charset", kFontCharset, TypeRef::Integer(), rw);
    // With Access::Get no put entry exists, so an assignment to any of these four ends in Entry's
    // ReadOnly error.
    lib.AddInterface("Picture", Guid::FromString("{7D2A4F12-6C3B-4E58-B1A9-3F0E6D2C5A71}"),
                     InterfaceKind::DispInterface, TypeFlags::Dispatchable)
        .Property("Handle", kPicHandle, TypeRef::Long(), Access::Get)
        .Property("Type", kPicType, TypeRef::Integer(), Access::Get)
        .Property("Width", kPicWidth, TypeRef::Long(), Access::Get)
        .Property("Height", kPicHeight, TypeRef::Long(), Access::Get);
    return lib;
}

// The member and kind of a call, with the runtime's errors for the wrong ones.
const FuncInfo& Entry(const InterfaceInfo& iface, DispId id, InvokeKind kind, std::size_t args) {
    const MemberInfo* m = iface.FindMember(id);
    if (!m) RaiseDispatchError(DispatchError::NotSupported);
    // Neither interface registers a Method entry, so a call written like a method is treated as a
    // read of the property.
    if (kind == InvokeKind::Method) kind = InvokeKind::PropertyGet;
    if (kind == InvokeKind::PropertyPutRef) kind = InvokeKind::PropertyPut;
    const FuncInfo* f = iface.Find(id, kind);
    // The member is known but lacks this kind. For example, a put to Picture's Width finds no
    // PropertyPut, so kind is not PropertyGet and ReadOnly is raised.
    if (!f)
        RaiseDispatchError(kind == InvokeKind::PropertyGet ? DispatchError::WriteOnly
                                                           : DispatchError::ReadOnly,
                           m->name);
    // A read takes no arguments and a write takes just the new value. The Invoke methods rely on
    // this check before they use args.
    if (args != (kind == InvokeKind::PropertyGet ? 0u : 1u))
        RaiseDispatchError(DispatchError::WrongArguments, m->name);
    return *f;
}

} // namespace

const TypeLibrary& StandardTypes() {
    // Built on the first call and kept until the program ends, so references to its interfaces can
    // be handed out freely.
    static const TypeLibrary lib = BuildStandardTypes();
    return lib;
}

// The name must match the one given to AddInterface, or Interface throws std::logic_error.
const InterfaceInfo& FontObject::TypeInfo() const {
    return StandardTypes().Interface("Font");
}
const InterfaceInfo& PictureObject::TypeInfo() const {
    return StandardTypes().Interface("Picture");
}

Variant FontObject::Invoke(DispId id, InvokeKind kind, std::span<Variant> args) {
    const FuncInfo& f = Entry(TypeInfo(), id, kind, args.size());
    gdi::StdFont& font = *font_;
    // Tests f.kind rather than kind, because Entry may have turned a Method call into a read.
    if (f.kind == InvokeKind::PropertyGet) {
        switch (id) {
        case kFontName:
            return Variant(font.Name());
        case kFontSize:
            return Variant(font.Size());
        case kFontBold:
            return Variant(font.Bold());
        case kFontItalic:
            return Variant(font.Italic());
        case kFontUnderline:
            return Variant(font.Underline());
        case kFontStrikethrough:
            return Variant(font.Strikethrough());
        case kFontWeight:
            return Variant(static_cast<std::int16_t>(font.Weight()));
        case kFontCharset:
            return Variant(static_cast<std::int16_t>(font.Charset()));
        }
    }
    // Only a write may get here, with exactly one argument. A new readable id needs a case above,
    // or its read would fall through to args[0] with an empty span. The target type is that of the
    // entry's single parameter, such as Double for Size.
    Variant value = CoerceTo(args[0], f.params.front().type);
    switch (id) {
    case kFontName:
        font.setName(value.ToString());
        break;
    case kFontSize:
        font.setSize(value.ToDouble());
        break;
    case kFontBold:
        font.setBold(value.ToBoolean());
        break;
    case kFontItalic:
        font.setItalic(value.ToBoolean());
        break;
    case kFontUnderline:
        font.setUnderline(value.ToBoolean());
        break;
    case kFontStrikethrough:
        font.setStrikethrough(value.ToBoolean());
        break;
    case kFontWeight:
        font.setWeight(value.ToInteger());
        break;
    case kFontCharset:
        font.setCharset(value.ToInteger());
        break;
    }
    return Variant();
}

Variant PictureObject::Invoke(DispId id, InvokeKind kind, std::span<Variant> args) {
    // The returned entry is not needed: the picture has only read entries, so whatever passes this
    // check is a read without arguments.
    Entry(TypeInfo(), id, kind, args.size());
    const gdi::StdPicture& p = *picture_;
    switch (id) {
    case kPicHandle:
        return Variant(static_cast<std::int32_t>(p.Handle()));
    case kPicType:
        return Variant(static_cast<std::int16_t>(p.Type()));
    case kPicWidth:
        return Variant(p.Width());
    case kPicHeight:
        return Variant(p.Height());
    }
    return Variant();
}

// Each call makes a new wrapper, so two Variants of one font hold different objects that share the
// same StdFont.
Variant FontVariant(std::shared_ptr<gdi::StdFont> font) {
    return Variant(ObjectAdapter<gdi::StdFont>::Wrap(std::move(font)));
}
Variant PictureVariant(std::shared_ptr<gdi::StdPicture> picture) {
    return Variant(ObjectAdapter<gdi::StdPicture>::Wrap(std::move(picture)));
}

std::shared_ptr<gdi::StdFont> FontOf(const Variant& v) {
    auto object = v.ToObject();
    // Nothing must be sorted out before Unwrap, which returns null for a null object and for a
    // wrong type alike. After this test a null result can only be reported as a mismatch.
    if (!object) return nullptr;
    auto font = ObjectAdapter<gdi::StdFont>::Unwrap(object);
    if (!font) automation::Raise(automation::ErrorNumber::TypeMismatch);
    return font;
}
// Works as FontOf does, so a Variant holding a font raises the type mismatch here.
std::shared_ptr<gdi::StdPicture> PictureOf(const Variant& v) {
    auto object = v.ToObject();
    if (!object) return nullptr;
    auto picture = ObjectAdapter<gdi::StdPicture>::Unwrap(object);
    if (!picture) automation::Raise(automation::ErrorNumber::TypeMismatch);
    return picture;
}

} // namespace tavelo::platform::com
