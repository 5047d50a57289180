/*
 * Checks the library's type description against tables of expected values written out by hand. The
 * tests look up classes, interfaces and enumerations in the one description that TypeLib()
 * returns, then compare names, identifiers, flags, types and help strings. Where behaviour of an
 * instance matters, a Probe built on a class's type information stands in for the control. Many of
 * the values are a binary contract with programs that use the library, so a failure here usually
 * means that existing callers would notice the change.
 */
#include "frame/TypeLibrary.h"

#include "frame/VersionInfo.h"

#include "Probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavelo::frame {
namespace {

using com::InvokeKind;

const com::InterfaceInfo& Iface(const char* name) {
    return TypeLib().Interface(name);
}

// The help string and the version text describe the type library, while LibraryVersion describes
// the file. The two are numbered separately, 2.1 against 1.0.0.108.
TEST(TypeLibrary, LibraryAttributes) {
    const auto& lib = TypeLib();
    EXPECT_EQ(lib.Name(), "Tavelo");
    EXPECT_EQ(lib.LibId(), LIBID_Tavelo);
    EXPECT_EQ(lib.VersionText(), "2.1");
    EXPECT_EQ(lib.Lcid(), 0x409u);
    // The flags are masked first, so the library may carry further flags without failing here.
    EXPECT_EQ(lib.Flags() & com::LibFlags::Control, com::LibFlags::Control);
    EXPECT_EQ(lib.HelpString(), "Morvane - Controlli avanzati Windows");
    EXPECT_EQ(ProgId("DateBox"), "Tavelo.DateBox");

    constexpr VersionNumber v{1, 0, 0, 108};
    // The numeric versions are compared at compile time, so a mismatch stops the build instead of
    // failing a test. The strings below hold the same version padded with zeros: 1, 0 and 108
    // become 1.00.0108.
    static_assert(LibraryVersion.fileVersion == v && LibraryVersion.productVersion == v);
    EXPECT_EQ(LibraryVersion.String("FileVersion"), "1.00.0108");
    EXPECT_EQ(LibraryVersion.String("ProductVersion"), "1.00.0108");
    EXPECT_EQ(LibraryVersion.String("NoSuchEntry"), "");
}

// Every class: its kind, its default and event interfaces and their flags, and the
// registration data a container reads before creating it.
TEST(TypeLibrary, ClassesInterfacesAndRegistrationData) {
    // One expected class. General is the row that differs: it has no event interface, is not a
    // control, and has zero for its status bits, its bitmap and its member count.
    struct Row {
        const char* cls;
        const char* defaultIface;
        const char* events; // nullptr: none
        bool control;
        std::uint32_t misc;
        int bitmap;
        std::size_t members; // distinct DISPIDs of the default interface
    };
    const Row rows[] = {
        {"DateBox", "_DateBox", "__DateBox", true, 0x20191, 30002, 21},
        {"CommandBox", "_CommandBox", "__CommandBox", true, 0x31191, 30001, 21},
        {"ProgressBox", "_ProgressBox", "__ProgressBox", true, 0x24191, 30000, 21},
        {"General", "_General", nullptr, false, 0, 0, 0},
    };
    // Ties the table to the registrations in number, so a class added to the library fails here
    // until it has a row of its own.
    ASSERT_EQ(ClassRegistrations().size(), std::size(rows));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cls);
        const auto& cls = ClassInfo(row.cls);
        EXPECT_EQ(cls.IsControl(), row.control);
        EXPECT_NE(cls.Flags() & com::TypeFlags::CanCreate, 0u);
        ASSERT_NE(cls.DefaultInterface(), nullptr);
        const auto& def = *cls.DefaultInterface();
        EXPECT_EQ(def.Name(), row.defaultIface);
        EXPECT_EQ(def.Kind(), com::InterfaceKind::Dual);
        // The whole flag set is compared, so an extra flag fails as surely as a missing one. The
        // event interface below is held only to its Hidden bit.
        EXPECT_EQ(def.Flags(), com::TypeFlags::Hidden | com::TypeFlags::Dual |
                                   com::TypeFlags::NonExtensible | com::TypeFlags::OleAutomation |
                                   com::TypeFlags::Dispatchable);
        // A property counts once however many entries it has: its getter and its setter share one
        // DISPID.
        EXPECT_EQ(def.Members().size(), row.members);
        if (row.events) {
            ASSERT_NE(cls.DefaultSource(), nullptr);
            EXPECT_EQ(cls.DefaultSource()->Name(), row.events);
            EXPECT_EQ(cls.DefaultSource()->Kind(), com::InterfaceKind::DispInterface);
            EXPECT_NE(cls.DefaultSource()->Flags() & com::TypeFlags::Hidden, 0u);
        } else {
            EXPECT_EQ(cls.DefaultSource(), nullptr);
        }
        // The registration is found by the CLSID taken from the type information, which proves
        // that the two tables agree on the identifier before the other fields are compared.
        const ClassRegistration* reg = FindClassRegistration(cls.Clsid());
        ASSERT_NE(reg, nullptr);
        EXPECT_EQ(reg->className, row.cls);
        EXPECT_EQ(reg->isControl, row.control);
        EXPECT_EQ(reg->miscStatus, row.misc);
        EXPECT_EQ(reg->toolboxBitmap, row.bitmap);
    }
    // The property page is offered to the button's and the bar's containers only.
    auto pages = [](const com::CLSID& c) { return FindClassRegistration(c)->propertyPages; };
    // The size is asserted before the first element is read, since indexing an empty list would be
    // undefined.
    ASSERT_EQ(pages(CLSID_CommandBox).size(), 1u);
    EXPECT_EQ(pages(CLSID_CommandBox)[0], CLSID_General);
    ASSERT_EQ(pages(CLSID_ProgressBox).size(), 1u);
    EXPECT_TRUE(pages(CLSID_DateBox).empty());
    // Each identifier is unique across the library.
    std::vector<com::Guid> ids{LIBID_Tavelo};
    for (const auto& i : TypeLib().Interfaces()) {
        ids.push_back(i->Iid());
        for (const auto& old : i->OlderIids())
            ids.push_back(old);
    }
    for (const auto& c : TypeLib().CoClasses())
        ids.push_back(c->Clsid());
    // Sorting brings equal identifiers next to each other, so adjacent_find reaches the end only
    // if there are no duplicates.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    // One library, seven interfaces (four default and three for events), two older identifiers and
    // four classes make 1 + 7 + 2 + 4 = 14. Adding an interface or a class means raising this
    // number.
    EXPECT_EQ(ids.size(), 14u);
}

// Programs built against the earlier DateBox ask for it by the old identifiers. These must lead to
// the present interfaces, not to separate copies of them, in the library's lookup, in the class
// and on an instance.
TEST(TypeLibrary, DateBoxAnswersToItsPreviousIdentifiers) {
    const auto& lib = TypeLib();
    const auto& cls = ClassInfo("DateBox");
    // Addresses are compared, not contents: the old identifier has to find the very same interface
    // object that the name finds.
    EXPECT_EQ(lib.FindInterface(IID__DateBox_v0), &Iface("_DateBox"));
    EXPECT_EQ(lib.FindInterface(DIID___DateBox_v0), &Iface("__DateBox"));
    EXPECT_TRUE(cls.Implements(IID__DateBox_v0));
    EXPECT_TRUE(cls.Implements(DIID___DateBox_v0));
    EXPECT_FALSE(ClassInfo("CommandBox").Implements(IID__DateBox_v0));

    // The alias gives the old identifier a name in the library. It carries the old uuid but
    // targets the current _DateBox, so code that refers to the alias ends up at the present
    // interface.
    const com::AliasInfo* alias = lib.FindAlias("DateBox___v0");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->uuid, IID__DateBox_v0);
    EXPECT_EQ(alias->target, com::TypeRef::Interface("_DateBox"));

    // An instance answers a query for either identifier, and finds its events by either.
    Probe dateBox("DateBox");
    EXPECT_EQ(dateBox.QueryInterface(IID__DateBox_v0), dateBox.QueryInterface(IID__DateBox));
    // Needed beside the comparison above, which would also hold if both queries returned null.
    EXPECT_NE(dateBox.QueryInterface(IID__DateBox_v0), nullptr);
    ASSERT_NE(dateBox.ConnectionPoints()->Find(DIID___DateBox_v0), nullptr);
    EXPECT_EQ(dateBox.ConnectionPoints()->Find(DIID___DateBox_v0),
              dateBox.ConnectionPoints()->Find(DIID___DateBox));
    // The counter-check: a class without the old identifier must refuse it, so the answers above
    // cannot come from a query that accepts everything.
    Probe button("CommandBox");
    EXPECT_EQ(button.QueryInterface(IID__DateBox_v0), nullptr);
}

// Only the button and the bar use the standard font identifier; the date box's Font
// answers to its own identifier alone.
TEST(TypeLibrary, FontAnswersToStandardIdentifierOnButtonAndBarOnly) {
    for (const char* name : {"_CommandBox", "_ProgressBox"}) {
        SCOPED_TRACE(name);
        // DISPID_FONT is -512, the standard number by which a container can find a control's font
        // without knowing its name.
        const auto* font = Iface(name).FindMember(com::DISPID_FONT);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->name, "Font");
        // A font is an object, so it is assigned by reference through PropertyPutRef. The member
        // table below shows the same for these controls: Font has a set entry and no let.
        EXPECT_NE(Iface(name).Find(com::DISPID_FONT, InvokeKind::PropertyPutRef), nullptr);
    }
    const auto& date = Iface("_DateBox");
    EXPECT_EQ(date.FindMember(com::DISPID_FONT), nullptr);
    // The name still resolves, but to a number from the interface's own range. A caller that asks
    // by DISPID_FONT finds nothing on the date box.
    EXPECT_EQ(date.IdOfName("Font"), 0x6803001E);
}

// Both controls offer hWnd for reading alone. They differ in one flag: the button's getter is
// marked NonBrowsable and the bar's is not.
TEST(TypeLibrary, HwndIsReadOnlyAndHiddenFromBrowserOnButtonOnly) {
    auto hwnd = [](const char* iface) {
        return Iface(iface).Find("hWnd", InvokeKind::PropertyGet);
    };
    // Both getters are asserted first, because the lines after these dereference the lookup
    // without checking it again.
    ASSERT_NE(hwnd("_CommandBox"), nullptr);
    ASSERT_NE(hwnd("_ProgressBox"), nullptr);
    EXPECT_NE(hwnd("_CommandBox")->flags & com::FuncFlags::NonBrowsable, 0u);
    EXPECT_EQ(hwnd("_ProgressBox")->flags & com::FuncFlags::NonBrowsable, 0u);
    for (const char* iface : {"_CommandBox", "_ProgressBox"}) {
        EXPECT_EQ(Iface(iface).Find("hWnd", InvokeKind::PropertyPut), nullptr) << iface;
        EXPECT_EQ(hwnd(iface)->result, com::TypeRef::Long()) << iface;
    }
}

// The two alignment enumerations give 1 and 2 to opposite alignments, and each control's
// Alignment is typed with its own.
TEST(TypeLibrary, AlignmentEnumerationsDifferAtOne) {
    // Mixing up the two enumerations would still compile and run, but would swap centre and right:
    // the value 2 means Center in eAlignment and Right Justify in eAlignmentText.
    const auto& lib = TypeLib();
    ASSERT_NE(lib.FindEnum("eAlignment"), nullptr);
    ASSERT_NE(lib.FindEnum("eAlignmentText"), nullptr);
    EXPECT_EQ(lib.FindEnum("eAlignment")->Find(1)->name, "Right Justify");
    EXPECT_EQ(lib.FindEnum("eAlignmentText")->Find(1)->name, "Center");
    EXPECT_EQ(lib.FindEnum("eAlignment")->Find(2)->name, "Center");
    EXPECT_EQ(lib.FindEnum("eAlignmentText")->Find(2)->name, "Right Justify");

    // Reads the type from the getter's result. It is the enumeration named there that tells a tool
    // which names to show for the numbers.
    auto alignmentType = [](const char* iface) {
        return Iface(iface).Find("Alignment", InvokeKind::PropertyGet)->result;
    };
    EXPECT_EQ(alignmentType("_DateBox"), com::TypeRef::Enum("eAlignment"));
    EXPECT_EQ(alignmentType("_CommandBox"), com::TypeRef::Enum("eAlignmentText"));
    EXPECT_EQ(alignmentType("_ProgressBox"), com::TypeRef::Enum("eAlignmentText"));
}

// The names are meant for display, so they hold blanks and even start with a digit, as in "3D".
// They must not be tidied into identifiers, and each help string has to repeat its name exactly.
TEST(TypeLibrary, EnumerationMembersKeepTheirBlanksAndHelpEqualsName) {
    struct Row {
        const char* enumName;
        std::vector<std::pair<const char*, int>> members;
    };
    const Row rows[] = {
        {"eAlignment", {{"Left Justify", 0}, {"Right Justify", 1}, {"Center", 2}}},
        {"eAlignmentText", {{"Left Justify", 0}, {"Center", 1}, {"Right Justify", 2}}},
        {"eAppearance", {{"Flat", 0}, {"3D", 1}}},
        {"eBorderStyle", {{"None", 0}, {"Fixed Single", 1}}},
        {"eAlignPicture",
         {{"Left Align", 0},
          {"Right Align", 1},
          {"Center Align", 2},
          {"Up Align", 3},
          {"Down Align", 4}}},
        {"eStyle", {{"Standard", 0}, {"Double Border", 1}}},
        {"eGradientStyle", {{"Linear", 0}, {"Gaussian", 1}, {"Gaussian\u00B2", 2}}},
    };
    // The number of enumerations is fixed too, so a new one needs a row here.
    ASSERT_EQ(TypeLib().Enums().size(), std::size(rows));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.enumName);
        const auto* e = TypeLib().FindEnum(row.enumName);
        ASSERT_NE(e, nullptr);
        // Equal sizes are asserted before the loop indexes both lists by the same position. Order
        // counts as well: a member that moved would fail even with its name and value intact.
        ASSERT_EQ(e->Members().size(), row.members.size());
        for (std::size_t i = 0; i < row.members.size(); ++i) {
            EXPECT_EQ(e->Members()[i].name, row.members[i].first);
            EXPECT_EQ(e->Members()[i].value, row.members[i].second);
            EXPECT_EQ(e->Members()[i].helpString, row.members[i].first);
        }
    }
}

// Spot checks across the member tables: identifier, entries, type, category and help.
TEST(TypeLibrary, MemberTableSpotChecks) {
    // The four booleans say which entries exist under the identifier: get is PropertyGet, let is
    // PropertyPut for plain values, set is PropertyPutRef for objects, and method is Method. In
    // these rows a property has either let or set, not both.
    struct Row {
        const char* iface;
        const char* member;
        com::DispId id;
        bool get, let, set, method;
        com::TypeRef type; // property type, or a method's result
        const char* category;
        const char* help;
    };
    using T = com::TypeRef;
    const Row rows[] = {
        {"_DateBox", "TextLeft", 0x60030024, false, false, false, true, T::Long(), "", ""},
        {"_DateBox", "Value", 0x6803001B, true, true, false, false, T::Date(), "", ""},
        {"_DateBox", "Font", 0x6803001E, true, false, true, false, T::Font(), "", ""},
        {"_DateBox", "ValueDB", 0x68030028, true, true, false, false, T::Variant(), "", ""},
        {"_DateBox", "MaxDate", 0x68030014, true, true, false, false, T::Date(), "", ""},
        {"_CommandBox", "Refresh", 0x60030049, false, false, false, true, T::Void(), "",
         "Ridisegna completamente un oggetto."},
        {"_CommandBox", "MouseIcon", 0x68030034, true, false, true, false, T::Picture(), "",
         "Imposta un'icona personalizzata per il puntatore del mouse."},
        {"_CommandBox", "Font", -512, true, false, true, false, T::Font(), "Carattere",
         "Set or retrieve the font object of the control"},
        {"_CommandBox", "style", 0x6803002B, true, true, false, false, T::Enum("eStyle"), "Aspetto",
         "Set or retrieve the style of the control"},
        {"_CommandBox", "OLEDropMode", 0x68030032, true, true, false, false, T::Integer(), "Azioni",
         "Restituisce o imposta un valore che indica se l'oggetto pu\u00F2 fungere da "
         "destinazione di rilascio per il trascinamento OLE."},
        {"_CommandBox", "ForeColorHighLighted", 0x68030025, true, true, false, false, T::OleColor(),
         "Aspetto",
         "Set or retrieve the value which indicates if the color of the text when the mouse "
         "is over and the property HiLighted is set to True"},
        {"_ProgressBox", "Value", 0x6803001D, true, true, false, false, T::Double(), "",
         "Valore corrente della barra"},
        {"_ProgressBox", "FinishColor", 0x6803001E, true, true, false, false, T::OleColor(), "",
         "Colore a cui la barra tender\u00E0 alla fine del processo"},
        {"_ProgressBox", "GradientStyle", 0x68030016, true, true, false, false,
         T::Enum("eGradientStyle"), "", ""},
        {"_ProgressBox", "TimerChangedInterval", 0x68030014, true, true, false, false, T::Long(),
         "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.iface) + "." + row.member);
        const auto& i = Iface(row.iface);
        // Name to identifier is checked first, and the entries are then fetched by the expected
        // identifier. An error in either direction of the lookup therefore shows up.
        EXPECT_EQ(i.IdOfName(row.member), row.id);
        const auto* get = i.Find(row.id, InvokeKind::PropertyGet);
        const auto* let = i.Find(row.id, InvokeKind::PropertyPut);
        const auto* set = i.Find(row.id, InvokeKind::PropertyPutRef);
        const auto* method = i.Find(row.id, InvokeKind::Method);
        // Absence is checked as strictly as presence. For _DateBox.Font the getter and the set
        // entry must exist, while a let entry or a method under 0x6803001E would fail.
        EXPECT_EQ(get != nullptr, row.get);
        EXPECT_EQ(let != nullptr, row.let);
        EXPECT_EQ(set != nullptr, row.set);
        EXPECT_EQ(method != nullptr, row.method);
        // The getter describes a property and the method entry describes a method, so one set of
        // checks serves both. TextLeft has no getter, for example, and is checked through its
        // method entry with the result type Long.
        const auto* entry = get ? get : method;
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, row.member);
        EXPECT_EQ(entry->result, row.type);
        EXPECT_EQ(entry->category, row.category);
        EXPECT_EQ(entry->helpString, row.help);
        EXPECT_TRUE(entry->params.empty());
        // A setter takes one argument, the new value, of the type the getter returns. Methods have
        // neither let nor set and skip this block.
        if (const auto* put = let ? let : set) {
            ASSERT_EQ(put->params.size(), 1u);
            EXPECT_EQ(put->params[0].type, row.type);
        }
    }
}

// Members are kept in interface order (the slot order of the dual interfaces).
TEST(TypeLibrary, MembersInInterfaceOrder) {
    // Joins the names with a blank after each one, including the last, which is why the expected
    // strings end in a blank. A property appears once, not once for each accessor.
    auto names = [](const char* iface) {
        std::string s;
        for (const auto& m : Iface(iface).Members())
            s += m.name + " ";
        return s;
    };
    // Clients bound early to a dual interface call by slot, not by name. Reordering members would
    // send their calls to the wrong function even though every lookup by name still worked, so new
    // members must not be put in between.
    EXPECT_EQ(names("_DateBox"),
              "TextLeft TextWidth TextHeight TextTop Appearance BackColor ForeColor Alignment "
              "Enabled Font BorderStyle Locked Value DateFormat SmallChange LargeChange Nullable "
              "CalendarButton MinDate MaxDate ValueDB ");
    EXPECT_EQ(names("_CommandBox"),
              "BackColor ForeColor Enabled Font Refresh MouseIcon MousePointer OLEDropMode "
              "Picture RightToLeft Alignment AlignPicture Interleave Text style ShowFocusRect "
              "hWnd MaskColor UseMaskColor HighLighted ForeColorHighLighted ");
    EXPECT_EQ(names("_ProgressBox"),
              "BackColor ForeColor Enabled Font BorderStyle Appearance hWnd MouseIcon "
              "MousePointer StartColor FinishColor Value Text ShowPercentual Alignment MinValue "
              "MaxValue Percentual GradientStyle PivotColor TimerChangedInterval ");
}

// The rows sample the events, and the member counts at the end fix how many each interface has.
// Arguments are by reference, so a handler can write to the variable it receives.
TEST(TypeLibrary, EventsPassEveryArgumentByReference) {
    struct Row {
        const char* iface;
        com::DispId id;
        const char* name;
        std::vector<std::pair<const char*, com::TypeRef>> params;
    };
    using T = com::TypeRef;
    // Argument lists shared by several rows, because key events and mouse events have the same
    // signature on each control listed.
    const std::vector<std::pair<const char*, T>> key{{"KeyCode", T::Integer()},
                                                     {"Shift", T::Integer()}};
    const std::vector<std::pair<const char*, T>> mouse{
        {"Button", T::Integer()}, {"Shift", T::Integer()}, {"X", T::Single()}, {"Y", T::Single()}};
    // Identifiers belong to one interface and do not carry over: MouseUp is 6 on the date box but
    // 8 on the button, and Change is 4 on the date box but 9 on the bar.
    const Row rows[] = {
        {"__DateBox", 1, "KeyDown", key},
        {"__DateBox", 2, "KeyPress", {{"KeyAscii", T::Integer()}}},
        {"__DateBox", 4, "Change", {}},
        {"__DateBox", 6, "MouseUp", mouse},
        {"__DateBox", 7, "MouseMove", mouse},
        {"__CommandBox", 1, "Click", {}},
        {"__CommandBox", 5, "KeyUp", key},
        {"__CommandBox", 7, "MouseMove", mouse},
        {"__CommandBox", 8, "MouseUp", mouse},
        {"__ProgressBox", 9, "Change", {}},
        {"__ProgressBox",
         10,
         "TimerChange",
         {{"TimeElapsed", T::Long()}, {"TimeEstimated", T::Long()}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.iface) + "." + row.name);
        const auto* e = Iface(row.iface).Find(row.id, InvokeKind::Method);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, row.name);
        // The counts must match before the loop, which indexes the event's parameters by the row's
        // positions.
        ASSERT_EQ(e->params.size(), row.params.size());
        for (std::size_t p = 0; p < row.params.size(); ++p) {
            EXPECT_EQ(e->params[p].name, row.params[p].first);
            EXPECT_EQ(e->params[p].type, row.params[p].second);
            EXPECT_TRUE(e->params[p].byRef);
        }
    }
    EXPECT_EQ(Iface("__DateBox").Members().size(), 7u);
    EXPECT_EQ(Iface("__CommandBox").Members().size(), 8u);
    EXPECT_EQ(Iface("__ProgressBox").Members().size(), 10u);
    // Help strings stand on the bar's events only.
    EXPECT_EQ(Iface("__ProgressBox").Find("MouseMove", InvokeKind::Method)->helpString,
              "Viene generato quando si sposta il mouse.");
    // TimerChange has no help string although it is an event of the bar, so an empty one is
    // expected there too.
    EXPECT_EQ(Iface("__ProgressBox").Find("TimerChange", InvokeKind::Method)->helpString, "");
    EXPECT_EQ(Iface("__CommandBox").Find("Click", InvokeKind::Method)->helpString, "");
}

// The readable dump shows the tables as a tool sees them: whole lines, attributes in order.
TEST(TypeLibrary, DumpShowsTheTables) {
    // The dump is one long text, and each expected piece has to occur in it unbroken. Pieces that
    // span lines also fix the order of the entries, the line breaks and the indentation.
    const std::string dump = TypeLib().Dump();
    // The pieces cover the forms the dump writes: positive identifiers in hexadecimal, so event 10
    // appears as 0xA, but -512 in decimal; Integer as short; and references as pointers marked
    // [in, out]. General's piece includes the closing brace, which shows that no event interface
    // follows its default one.
    const char* lines[] = {
        R"(version(2.1), lcid(0x409), helpstring("Morvane - Controlli avanzati Windows"), control])",
        "[helpstring(\"Center\")] Center = 1,\n"
        "        [helpstring(\"Right Justify\")] Right Justify = 2\n"
        "    } eAlignmentText;",
        "[helpstring(\"Gaussian\u00B2\")] Gaussian\u00B2 = 2",
        "typedef [uuid(24E64CDB-D8D0-4CB9-B313-C388C1B638F9)] _DateBox* DateBox___v0;",
        "[id(0x6803001E), propputref] void Font([in] Font* RHS);",
        "[id(0x68030028), propput] void ValueDB([in] VARIANT RHS);",
        R"([id(-512), propget, helpstring("Set or retrieve the font object of the control"), )"
        R"(category("Carattere")] Font* Font();)",
        R"([id(0x68030029), propget, nonbrowsable, helpstring("Retrieve control handle"), )"
        R"(category("Aspetto")] long hWnd();)",
        R"([id(0x68030022), propget, helpstring("Restituisce un handle (da Microsoft Windows) )"
        R"(alla finestra di un oggetto.")] long hWnd();)",
        "[id(0x6803001A), propput] void Alignment([in] eAlignmentText RHS);",
        "[id(0xA)] void TimerChange([in, out] long* TimeElapsed, [in, out] long* TimeEstimated);",
        "[id(0x5)] void MouseDown([in, out] short* Button, [in, out] short* Shift, "
        "[in, out] single* X, [in, out] single* Y);",
        "coclass DateBox {\n"
        "        [default] interface _DateBox;\n"
        "        [default, source] dispinterface __DateBox;\n",
        "coclass General {\n        [default] interface _General;\n    };",
    };
    for (const char* line : lines)
        EXPECT_NE(dump.find(line), std::string::npos) << line;
    // The older identifiers are listed with the interfaces that answer to them.
    EXPECT_NE(dump.find("alsoanswers(" + IID__DateBox_v0.ToString().substr(1, 36) + ")"),
              std::string::npos);
    EXPECT_NE(dump.find("alsoanswers(" + DIID___DateBox_v0.ToString().substr(1, 36) + ")"),
              std::string::npos);
}

} // namespace
} // namespace tavelo::frame
