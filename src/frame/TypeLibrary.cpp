/*
 * Describes the library to COM: its enumerations, the interfaces and events of its classes, and a
 * registration record per class. The records are a compile-time table that can be read without
 * building anything, while the type library object is assembled by BuildLibrary on the first
 * TypeLib call and shared from then on. The two meet in AddClass, which finds the record by CLSID
 * and takes the coclass's name and flags from it, so a class needs both a record and a function
 * that adds it. Member ids, enumeration values and parameter lists are a published contract,
 * because compiled clients pass numbers rather than names.
 */
#include "frame/TypeLibrary.h"

#include "frame/ToolboxBitmaps.h"

#include <array>
#include <memory>
#include <stdexcept>

namespace tavelo::frame {
namespace {

using com::Access;
using com::InterfaceInfo;
using com::InterfaceKind;
using com::MemberOptions;
using com::ParamInfo;
using com::TypeRef;
namespace TypeFlags = com::TypeFlags;
namespace FuncFlags = com::FuncFlags;

// Shared by the default interfaces of the classes. Dual lets a client call through the vtable or
// through IDispatch, and Hidden keeps the underscore names out of object browsers, where the
// coclass stands for them.
constexpr std::uint32_t DefaultInterfaceFlags = TypeFlags::Hidden | TypeFlags::Dual |
                                                TypeFlags::NonExtensible |
                                                TypeFlags::OleAutomation | TypeFlags::Dispatchable;
// Event interfaces are pure dispinterfaces, called by id through IDispatch, so they carry neither
// the Dual nor the OleAutomation flag.
constexpr std::uint32_t EventInterfaceFlags = TypeFlags::Hidden | TypeFlags::Dispatchable;
// Used by AddClass for records marked as controls; a class that is not a control gets CanCreate
// alone.
constexpr std::uint32_t ControlClassFlags = TypeFlags::CanCreate | TypeFlags::Control;

// The status bits the three controls have in common. A control with further traits adds them in
// its own record, as CommandBox does with ActsLikeButton and SimpleFrame, so a bit added here
// changes all three.
constexpr std::uint32_t ControlMisc = OleMisc::RecomposeOnResize | OleMisc::CantLinkInside |
                                      OleMisc::InsideOut | OleMisc::ActivateWhenVisible |
                                      OleMisc::SetClientSiteFirst;

// One list shared by the CommandBox and ProgressBox records; DateBox and General leave that field
// empty.
constexpr std::array<com::CLSID, 1> GeneralPage{CLSID_General};

// The creatable classes, in the library's order; each coclass takes its name and kind from here.
constexpr std::array<ClassRegistration, 4> Registrations{{
    {"DateBox", CLSID_DateBox, true, ControlMisc, DateBoxBitmapResource, {}},
    {"CommandBox", CLSID_CommandBox, true,
     ControlMisc | OleMisc::ActsLikeButton | OleMisc::SimpleFrame, CommandBoxBitmapResource,
     GeneralPage},
    {"ProgressBox", CLSID_ProgressBox, true, ControlMisc | OleMisc::NoUiActivate,
     ProgressBoxBitmapResource, GeneralPage},
    {"General", CLSID_General, false, 0, 0, {}},
}};

// The coclass of a registered class, named and flagged from its registration record.
com::CoClassInfo& AddClass(com::TypeLibrary& lib, const com::CLSID& clsid) {
    // The record must exist before the coclass can be added. The opposite direction matters too:
    // LibraryServerModule asks ClassInfo for the coclass of every record, so a record without a
    // matching Add function has no description to hand out.
    const ClassRegistration* r = FindClassRegistration(clsid);
    // A missing record is a mistake in this file's own tables, not a runtime condition, hence
    // logic_error. It leaves through BuildLibrary and reaches whoever called TypeLib first.
    if (!r) throw std::logic_error("class without a registration record");
    return lib.AddCoClass(std::string(r->className), clsid,
                          r->isControl ? ControlClassFlags : TypeFlags::CanCreate);
}

// The reference holds the name and no values, so the spelling has to match a name given to
// AddEnumerations exactly.
TypeRef Enum(const char* name) {
    return TypeRef::Enum(name);
}

// A member with a help string and, where the property browser groups it, a category.
MemberOptions Help(std::string help, std::string category = {},
                   std::uint32_t flags = FuncFlags::None) {
    // Category and flags are optional: most members pass a help text alone or with a category, and
    // hWnd of CommandBox is the one that passes flags as well.
    return {std::move(help), std::move(category), flags};
}

// ---- enumerations: each member's help string is its name ----
void AddEnumerations(com::TypeLibrary& lib) {
    struct Member {
        const char* name;
        std::int32_t value;
    };
    // Adds one enumeration; the member name is passed twice, as the name and as the help string.
    // The values are written out rather than counted, so reordering a list does not renumber it.
    auto add = [&](const char* name, std::initializer_list<Member> members) {
        auto& e = lib.AddEnum(name);
        for (const auto& m : members)
            e.Value(m.name, m.value, m.name);
    };
    // The two alignment enumerations are not interchangeable: "Right Justify" is 1 and "Center" 2
    // here, while eAlignmentText has them the other way round. DateBox uses this one, CommandBox
    // and ProgressBox the other.
    add("eAlignment", {{"Left Justify", 0}, {"Right Justify", 1}, {"Center", 2}});
    add("eAlignmentText", {{"Left Justify", 0}, {"Center", 1}, {"Right Justify", 2}});
    add("eAppearance", {{"Flat", 0}, {"3D", 1}});
    add("eBorderStyle", {{"None", 0}, {"Fixed Single", 1}});
    add("eAlignPicture", {{"Left Align", 0},
                          {"Right Align", 1},
                          {"Center Align", 2},
                          {"Up Align", 3},
                          {"Down Align", 4}});
    add("eStyle", {{"Standard", 0}, {"Double Border", 1}});
    // The escape is the superscript two and is part of the member's published name, so the third
    // style is not simply called "Gaussian2".
    add("eGradientStyle", {{"Linear", 0}, {"Gaussian", 1}, {"Gaussian\u00B2", 2}});
}

// ---- event parameters: all by reference, so sinks can change them ----
std::vector<ParamInfo> KeyParams() {
    // Handlers receive arguments by position, so the order and types here must agree with the
    // argument list a control builds when it raises the event. KeyDown and KeyUp of all three
    // controls share this list, so a change reaches each of them.
    return {ParamInfo::ByRef("KeyCode", TypeRef::Integer()),
            ParamInfo::ByRef("Shift", TypeRef::Integer())};
}
std::vector<ParamInfo> KeyAsciiParams() {
    return {ParamInfo::ByRef("KeyAscii", TypeRef::Integer())};
}
// Button and Shift are Integer but the coordinates are Single, so X and Y can carry fractions. The
// list serves MouseDown, MouseUp and MouseMove of all three controls.
std::vector<ParamInfo> MouseParams() {
    return {ParamInfo::ByRef("Button", TypeRef::Integer()),
            ParamInfo::ByRef("Shift", TypeRef::Integer()), ParamInfo::ByRef("X", TypeRef::Single()),
            ParamInfo::ByRef("Y", TypeRef::Single())};
}

// Adds the DateBox class: its default interface, its event interface, an alias for the earlier
// interface, and last the coclass that ties them together. The reference `i` is still used after
// the second AddInterface call, so it has to stay valid while the library grows.
void AddDateBox(com::TypeLibrary& lib) {
    auto& i =
        lib.AddInterface("_DateBox", IID__DateBox, InterfaceKind::Dual, DefaultInterfaceFlags);
    // Keeps clients built against the earlier interface id working: a request for that id is
    // answered by this same interface. Such clients also rely on the old member ids, so those must
    // not be reassigned.
    i.AlsoAnswers(IID__DateBox_v0);
    // The second argument is the dispatch id, which late-bound and compiled clients use to reach
    // the member, so a new member needs an unused number and an old one keeps its own. ValueDB
    // shows this: it follows the methods' 0x24 to 0x27 with 0x28 instead of shifting the rest.
    // Properties holding an object, here Font, are GetSet because they are assigned by reference;
    // plain values are GetLet.
    i.Method("TextLeft", 0x60030024, {}, TypeRef::Long())
        .Method("TextWidth", 0x60030025, {}, TypeRef::Long())
        .Method("TextHeight", 0x60030026, {}, TypeRef::Long())
        .Method("TextTop", 0x60030027, {}, TypeRef::Long())
        .Property("Appearance", 0x68030023, Enum("eAppearance"), Access::GetLet)
        .Property("BackColor", 0x68030022, TypeRef::OleColor(), Access::GetLet)
        .Property("ForeColor", 0x68030021, TypeRef::OleColor(), Access::GetLet)
        .Property("Alignment", 0x68030020, Enum("eAlignment"), Access::GetLet)
        .Property("Enabled", 0x6803001F, TypeRef::Boolean(), Access::GetLet)
        .Property("Font", 0x6803001E, TypeRef::Font(), Access::GetSet)
        .Property("BorderStyle", 0x6803001D, Enum("eBorderStyle"), Access::GetLet)
        .Property("Locked", 0x6803001C, TypeRef::Boolean(), Access::GetLet)
        .Property("Value", 0x6803001B, TypeRef::Date(), Access::GetLet)
        .Property("DateFormat", 0x6803001A, TypeRef::String(), Access::GetLet)
        .Property("SmallChange", 0x68030019, TypeRef::Long(), Access::GetLet)
        .Property("LargeChange", 0x68030018, TypeRef::Long(), Access::GetLet)
        .Property("Nullable", 0x68030017, TypeRef::Boolean(), Access::GetLet)
        .Property("CalendarButton", 0x68030016, TypeRef::Boolean(), Access::GetLet)
        .Property("MinDate", 0x68030015, TypeRef::Date(), Access::GetLet)
        .Property("MaxDate", 0x68030014, TypeRef::Date(), Access::GetLet)
        .Property("ValueDB", 0x68030028, TypeRef::Variant(), Access::GetLet);

    // The outgoing interface: the container implements it and the control calls it, so its ids are
    // a contract with the containers' event handlers.
    auto& e = lib.AddInterface("__DateBox", DIID___DateBox, InterfaceKind::DispInterface,
                               EventInterfaceFlags);
    // A sink connected under the earlier event interface id is accepted as well, matching what is
    // done for the default interface above.
    e.AlsoAnswers(DIID___DateBox_v0);
    // Ids are specific to each event interface: here MouseUp is 6 and MouseMove 7, whereas
    // CommandBox and ProgressBox have MouseMove at 7 and MouseUp at 8. A list copied from one
    // control to another would therefore deliver the wrong events.
    e.Event("KeyDown", 1, KeyParams())
        .Event("KeyPress", 2, KeyAsciiParams())
        .Event("KeyUp", 3, KeyParams())
        .Event("Change", 4)
        .Event("MouseDown", 5, MouseParams())
        .Event("MouseUp", 6, MouseParams())
        .Event("MouseMove", 7, MouseParams());

    // The first published default interface stays visible under its own name.
    lib.AddAlias(
        {"DateBox___v0", IID__DateBox_v0, TypeRef::Interface(i.Name()), {}, TypeFlags::None});

    // Implements names the interface clients call and Source the one the control raises events on.
    // The class name and the control flag come from the DateBox record.
    AddClass(lib, CLSID_DateBox).Implements(i).Source(e);
}

// Adds the CommandBox class in the same steps as DateBox, but with a single generation of
// interface ids, so there is no AlsoAnswers call and no alias.
void AddCommandBox(com::TypeLibrary& lib) {
    // Property browsers group members by the exact category text, so the repeated names are
    // constants; a differing spelling would open a second group. "Carattere" is written in place
    // because Font alone uses it.
    constexpr const char* Look = "Aspetto";
    constexpr const char* Actions = "Azioni";
    constexpr const char* Misc = "Varie";
    auto& i = lib.AddInterface("_CommandBox", IID__CommandBox, InterfaceKind::Dual,
                               DefaultInterfaceFlags);
    // Ids run down from 0x68030037 to 0x68030025 in the order listed, with Font outside the run
    // because it takes the standard DISPID_FONT, by which containers recognise a control's font.
    // The same number can mean something else on another interface: 0x68030027 is UseMaskColor
    // here and BackColor on _ProgressBox. hWnd is Get, so clients can read the handle but not
    // assign it, and NonBrowsable keeps it out of property browsers.
    i.Property("BackColor", 0x68030037, TypeRef::OleColor(), Access::GetLet,
               Help("Set or retrieve the background color of the object", Look))
        .Property("ForeColor", 0x68030036, TypeRef::OleColor(), Access::GetLet,
                  Help("Set or retrieve the color used to draw text in the control", Look))
        .Property("Enabled", 0x68030035, TypeRef::Boolean(), Access::GetLet,
                  Help("Set or retrieve a value which indicates if the object is allowed to "
                       "answer to systen events",
                       Actions))
        .Property("Font", com::DISPID_FONT, TypeRef::Font(), Access::GetSet,
                  Help("Set or retrieve the font object of the control", "Carattere"))
        .Method("Refresh", 0x60030049, {}, TypeRef::Void(),
                Help("Ridisegna completamente un oggetto."))
        .Property("MouseIcon", 0x68030034, TypeRef::Picture(), Access::GetSet,
                  Help("Imposta un'icona personalizzata per il puntatore del mouse."))
        .Property("MousePointer", 0x68030033, TypeRef::Integer(), Access::GetLet,
                  Help("Set or retrieve mouse pointer style when the mouse in on the object", Misc))
        .Property("OLEDropMode", 0x68030032, TypeRef::Integer(), Access::GetLet,
                  Help("Restituisce o imposta un valore che indica se l'oggetto pu\u00F2 fungere "
                       "da destinazione di rilascio per il trascinamento OLE.",
                       Actions))
        .Property("Picture", 0x68030031, TypeRef::Picture(), Access::GetSet,
                  Help("Set or retrieve a graphical element for the control", Look))
        .Property("RightToLeft", 0x68030030, TypeRef::Boolean(), Access::GetLet,
                  Help("Determina la direzione di visualizzazione del testo e l'aspetto del "
                       "controllo in un sistema bidirezionale.",
                       Actions))
        .Property("Alignment", 0x6803002F, Enum("eAlignmentText"), Access::GetLet,
                  Help("Set or retrieve the text alignment", Misc))
        .Property("AlignPicture", 0x6803002E, Enum("eAlignPicture"), Access::GetLet,
                  Help("Set or retrieve the picture alignment", Misc))
        .Property("Interleave", 0x6803002D, TypeRef::Long(), Access::GetLet,
                  Help("Set or retrieve the distance between control border and object, and "
                       "between text and picture",
                       Look))
        .Property("Text", 0x6803002C, TypeRef::String(), Access::GetLet,
                  Help("Set or retrieve the text of the control", Misc))
        .Property("style", 0x6803002B, Enum("eStyle"), Access::GetLet,
                  Help("Set or retrieve the style of the control", Look))
        .Property("ShowFocusRect", 0x6803002A, TypeRef::Boolean(), Access::GetLet,
                  Help("Set or retrieve the value which determinates if the focus rect is drawn "
                       "or not",
                       Look))
        .Property("hWnd", 0x68030029, TypeRef::Long(), Access::Get,
                  Help("Retrieve control handle", Look, FuncFlags::NonBrowsable))
        .Property("MaskColor", 0x68030028, TypeRef::OleColor(), Access::GetLet,
                  Help("Set or retrieve the color which will be treated as trasparent", Look))
        .Property("UseMaskColor", 0x68030027, TypeRef::Boolean(), Access::GetLet,
                  Help("Set or retrieve the value which indicates if the control shoul use mask "
                       "color",
                       Look))
        .Property("HighLighted", 0x68030026, TypeRef::Boolean(), Access::GetLet,
                  Help("Set or retrieve the value which indicates if the pictuer change with "
                       "mouse over event",
                       Look))
        .Property("ForeColorHighLighted", 0x68030025, TypeRef::OleColor(), Access::GetLet,
                  Help("Set or retrieve the value which indicates if the color of the text when "
                       "the mouse is over and the property HiLighted is set to True",
                       Look));

    auto& e = lib.AddInterface("__CommandBox", DIID___CommandBox, InterfaceKind::DispInterface,
                               EventInterfaceFlags);
    // Click and DblClick come first, so the key events start at 3 here rather than at 1 as in
    // DateBox.
    e.Event("Click", 1)
        .Event("DblClick", 2)
        .Event("KeyDown", 3, KeyParams())
        .Event("KeyPress", 4, KeyAsciiParams())
        .Event("KeyUp", 5, KeyParams())
        .Event("MouseDown", 6, MouseParams())
        .Event("MouseMove", 7, MouseParams())
        .Event("MouseUp", 8, MouseParams());

    AddClass(lib, CLSID_CommandBox).Implements(i).Source(e);
}

// Adds the ProgressBox class. Its members have help texts but no categories, and a few, such as
// GradientStyle and PivotColor, have neither.
void AddProgressBox(com::TypeLibrary& lib) {
    auto& i = lib.AddInterface("_ProgressBox", IID__ProgressBox, InterfaceKind::Dual,
                               DefaultInterfaceFlags);
    // Value, MinValue, MaxValue and Percentual are Double, so a range need not consist of whole
    // numbers, while TimerChangedInterval is a Long. As in CommandBox, Font takes the standard id
    // and the remaining properties count down without a gap, from 0x68030027 to 0x68030014.
    i.Property("BackColor", 0x68030027, TypeRef::OleColor(), Access::GetLet,
               Help("Restituisce o imposta il colore di sfondo utilizzato per la visualizzazione "
                    "di testo e grafica in un oggetto."))
        .Property("ForeColor", 0x68030026, TypeRef::OleColor(), Access::GetLet,
                  Help("Restituisce o imposta il colore di primo piano utilizzato per la "
                       "visualizzazione di testo e grafica in un oggetto."))
        .Property("Enabled", 0x68030025, TypeRef::Boolean(), Access::GetLet,
                  Help("Restituisce o imposta un valore che determina se un oggetto \u00E8 in "
                       "grado di rispondere agli eventi generati dall'utente."))
        .Property("Font", com::DISPID_FONT, TypeRef::Font(), Access::GetSet,
                  Help("Restituisce un oggetto Font."))
        .Property("BorderStyle", 0x68030024, Enum("eBorderStyle"), Access::GetLet,
                  Help("Restituisce o imposta lo stile del bordo di un oggetto."))
        .Property("Appearance", 0x68030023, Enum("eAppearance"), Access::GetLet,
                  Help("Restituisce o imposta un valore che indica se un oggetto viene "
                       "ridisegnato con effetti tridimensionali in fase di esecuzione."))
        .Property("hWnd", 0x68030022, TypeRef::Long(), Access::Get,
                  Help("Restituisce un handle (da Microsoft Windows) alla finestra di un "
                       "oggetto."))
        .Property("MouseIcon", 0x68030021, TypeRef::Picture(), Access::GetSet,
                  Help("Imposta un'icona personalizzata per il puntatore del mouse."))
        .Property("MousePointer", 0x68030020, TypeRef::Integer(), Access::GetLet,
                  Help("Restituisce o imposta il tipo di puntatore del mouse visualizzato quando "
                       "il puntatore si trova su una parte specifica di un oggetto."))
        .Property("StartColor", 0x6803001F, TypeRef::OleColor(), Access::GetLet,
                  Help("Colore iniziale da cui inziare la barra"))
        .Property("FinishColor", 0x6803001E, TypeRef::OleColor(), Access::GetLet,
                  Help("Colore a cui la barra tender\u00E0 alla fine del processo"))
        .Property("Value", 0x6803001D, TypeRef::Double(), Access::GetLet,
                  Help("Valore corrente della barra"))
        .Property("Text", 0x6803001C, TypeRef::String(), Access::GetLet,
                  Help("Testo aggiuntivo visualizzato prima della percentuale"))
        .Property("ShowPercentual", 0x6803001B, TypeRef::Boolean(), Access::GetLet,
                  Help("Indica se visualizzare o no la percentuale di completamento del "
                       "processo"))
        .Property("Alignment", 0x6803001A, Enum("eAlignmentText"), Access::GetLet)
        .Property("MinValue", 0x68030019, TypeRef::Double(), Access::GetLet,
                  Help("Valore minimo consentito"))
        .Property("MaxValue", 0x68030018, TypeRef::Double(), Access::GetLet,
                  Help("Valore massimo consentito"))
        .Property("Percentual", 0x68030017, TypeRef::Double(), Access::GetLet,
                  Help("Restituisce o imposta la percentuale a cui si trova il controllo"))
        .Property("GradientStyle", 0x68030016, Enum("eGradientStyle"), Access::GetLet)
        .Property("PivotColor", 0x68030015, TypeRef::OleColor(), Access::GetLet)
        .Property("TimerChangedInterval", 0x68030014, TypeRef::Long(), Access::GetLet);

    auto& e = lib.AddInterface("__ProgressBox", DIID___ProgressBox, InterfaceKind::DispInterface,
                               EventInterfaceFlags);
    // The empty braces are the parameter list, needed because the help text is the fourth
    // argument. The first eight ids agree with CommandBox; Change is 9 here but 4 in DateBox.
    // TimerChange passes both of its Long values by reference, like the other event arguments.
    e.Event("Click", 1, {},
            Help("Viene generato quando si preme e quindi si rilascia un pulsante del mouse su un "
                 "oggetto."))
        .Event("DblClick", 2, {},
               Help("Viene generato quando si preme e si rilascia due volte in rapida successione "
                    "un pulsante del mouse su un oggetto."))
        .Event("KeyDown", 3, KeyParams(),
               Help("Viene generato quando si preme un tasto mentre lo stato attivo si trova su "
                    "un oggetto."))
        .Event("KeyPress", 4, KeyAsciiParams(),
               Help("Viene generato quando si preme e si rilascia un tasto ANSI."))
        .Event("KeyUp", 5, KeyParams(),
               Help("Viene generato quando si rilascia un tasto mentre lo stato attivo si trova "
                    "su un oggetto."))
        .Event("MouseDown", 6, MouseParams(),
               Help("Viene generato quando si preme il pulsante del mouse mentre lo stato attivo "
                    "si trova su un oggetto."))
        .Event("MouseMove", 7, MouseParams(), Help("Viene generato quando si sposta il mouse."))
        .Event("MouseUp", 8, MouseParams(),
               Help("Viene generato quando si rilascia il pulsante del mouse mentre lo stato "
                    "attivo si trova su un oggetto."))
        .Event("Change", 9)
        .Event("TimerChange", 10,
               {ParamInfo::ByRef("TimeElapsed", TypeRef::Long()),
                ParamInfo::ByRef("TimeEstimated", TypeRef::Long())});

    AddClass(lib, CLSID_ProgressBox).Implements(i).Source(e);
}

// Adds General, the one class that is not a control. Its interface has no members of its own and
// it raises no events, so there is no Source call; its record makes AddClass leave out the Control
// flag.
void AddGeneral(com::TypeLibrary& lib) {
    auto& i =
        lib.AddInterface("_General", IID__General, InterfaceKind::Dual, DefaultInterfaceFlags);
    AddClass(lib, CLSID_General).Implements(i);
}

// Assembles the whole description in one go and hands over ownership. Nothing called from here may
// use TypeLib, ClassInfo or ProgId: the static in TypeLib is still being initialised at that
// point, and entering it again on the same thread is undefined behaviour. AddClass keeps to this
// by reading the Registrations table directly.
std::unique_ptr<com::TypeLibrary> BuildLibrary() {
    auto lib = std::make_unique<com::TypeLibrary>("Tavelo", LIBID_Tavelo, 2, 1, 0x409,
                                                  com::LibFlags::Control,
                                                  "Morvane - Controlli avanzati Windows");
    // Enumerations go in first because the interfaces that follow refer to them by name. The
    // classes are then added in the order of the Registrations table.
    AddEnumerations(*lib);
    AddDateBox(*lib);
    AddCommandBox(*lib);
    AddProgressBox(*lib);
    AddGeneral(*lib);
    return lib;
}

} // namespace

const com::TypeLibrary& TypeLib() {
    // Built by the first caller; concurrent callers wait until it is complete. If building throws,
    // the static stays uninitialised, the exception reaches the caller and the next call tries
    // again. Callers get a const reference, so the description does not change once it is shared.
    static const std::unique_ptr<com::TypeLibrary> library = BuildLibrary();
    return *library;
}

// Looks a coclass up by the className of its record, which works because AddClass named the
// coclass from that same field. The first call may build the library.
const com::CoClassInfo& ClassInfo(std::string_view className) {
    return TypeLib().CoClass(className);
}

// The view points at a constant with static storage, so it does not expire and needs no type
// library.
std::span<const ClassRegistration> ClassRegistrations() noexcept {
    return Registrations;
}

// Returns a pointer into the constant table, which the caller must not free, or nullptr for an id
// that is not listed. RegisterClassFactory relies on the null result to refuse foreign classes,
// and since the table is fixed at compile time the lookup also works from static initialisers.
const ClassRegistration* FindClassRegistration(const com::CLSID& clsid) noexcept {
    for (const auto& r : Registrations)
        if (r.clsid == clsid) return &r;
    return nullptr;
}

// Joins the library name and the class name with a dot, so "DateBox" in the library "Tavelo" gives
// "Tavelo.DateBox". The class name is not checked against the table, and the first call may build
// the library to learn its name.
std::string ProgId(std::string_view className) {
    return TypeLib().Name() + "." + std::string(className);
}

} // namespace tavelo::frame
