// The CommandBox as a control of the library: creation on its host object, the binding of
// its members to the type library, the property procedures and persistence.
#include "commandbox/CommandBox.h"

#include "frame/ClassFactories.h"
#include "frame/TypeLibrary.h"
#include "platform/automation/Runtime.h"
#include "platform/automation/RuntimeError.h"
#include "platform/com/StdObjects.h"
#include "platform/gdi/CodePage.h"
#include "platform/ui/Timer.h"

#include <cmath>

namespace tavelo::commandbox {

namespace com = platform::com;
namespace control = platform::control;
namespace gdi = platform::gdi;
namespace persist = platform::persist;
namespace automation = platform::automation;
using automation::ErrorNumber;
using automation::RuntimeError;
using automation::Variant;

namespace {

// The high bit marks a system colour: the low byte is an index into the Windows colour table (15
// and 18 here), so these two defaults follow the user's colour scheme, while Magenta below is a
// fixed colour.
constexpr OLE_COLOR ButtonFace = 0x8000000Fu;
constexpr OLE_COLOR ButtonText = 0x80000012u;
constexpr OLE_COLOR Magenta = 0xFF00FFu;
constexpr std::int32_t DefaultInterleave = 5;
constexpr std::int32_t DefaultAlignment = 1; // centre
constexpr std::int32_t DefaultStyle = 1;     // double border
// At 15 twips per pixel this is a button of 100 by 29 pixels.
constexpr std::int32_t DesignWidthTwips = 1500, DesignHeightTwips = 435;
constexpr long HoverIntervalMs = 50;

// Runs during static initialisation, so the class identifier is known to the library before a
// container asks for the control. The lambda makes one new CommandBox per call, not one at
// registration.
const bool registered = frame::RegisterClassFactory(frame::CLSID_CommandBox, [] {
    return std::static_pointer_cast<com::Dispatchable>(CommandBox::Create());
});

// A stored value in the type of its property; a value of the wrong kind is an error that
// names the property.
template <class T>
T Read(const persist::PropertyBag& bag, const char* name, const Variant& def,
       const com::TypeRef& type) {
    // The default goes through the same coercion as a stored value, so it too must fit the
    // property's type. The error is thrown again with its number unchanged, so a caller that tests
    // the number still sees the original one; only the message gains the property name.
    try {
        return com::detail::FromVariant<T>(com::CoerceTo(bag.ReadProperty(name, def), type));
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(),
                           std::string("CommandBox property \"") + name + "\": " + e.what());
    }
}

// Colours are stored as signed 32-bit values, so a system colour turns negative: 0x8000000F is
// written as -2147483633. ReadColor builds its default with this same function, which keeps the
// reading and writing sides alike.
Variant Color(OLE_COLOR c) {
    return Variant(static_cast<std::int32_t>(c));
}

OLE_COLOR ReadColor(const persist::PropertyBag& bag, const char* name, OLE_COLOR def) {
    return Read<OLE_COLOR>(bag, name, Color(def), com::TypeRef::OleColor());
}
std::int32_t ReadLong(const persist::PropertyBag& bag, const char* name, std::int32_t def) {
    return Read<std::int32_t>(bag, name, Variant(def), com::TypeRef::Long());
}
// For the 16-bit properties; the 32-bit ones go through ReadLong. The width chosen here has to
// match the variant that WriteProperties builds for the same name.
std::int16_t ReadInteger(const persist::PropertyBag& bag, const char* name, std::int16_t def) {
    return Read<std::int16_t>(bag, name, Variant(def), com::TypeRef::Integer());
}
bool ReadBoolean(const persist::PropertyBag& bag, const char* name, bool def) {
    return Read<bool>(bag, name, Variant(def), com::TypeRef::Boolean());
}

// A picture object worth storing: an empty picture is stored as none.
Variant StoredPicture(const std::shared_ptr<gdi::StdPicture>& picture) {
    // A picture object with a zero handle has no image, so it is reduced to the same null picture
    // that WriteProperties passes as the default.
    if (!picture || picture->Handle() == 0) return com::PictureVariant(nullptr);
    return com::PictureVariant(picture);
}

} // namespace

std::shared_ptr<CommandBox> CommandBox::Create() {
    (void)registered;
    // make_shared needs a public constructor; the tag, a type outside code cannot name, steers
    // creation to this function. Shared ownership is required because the factory hands the
    // control out as a shared Dispatchable.
    return std::make_shared<CommandBox>(PrivateTag{});
}

// Sets up only the host surface and the hover timer. The three picture surfaces are still null
// here and the property fields hold their zero values: Initialize makes the surfaces, and then
// InitProperties or ReadProperties fills in the values.
CommandBox::CommandBox(PrivateTag) {
    // The surface measures in pixels and keeps what is drawn on it: the button paints
    // itself only when its state changes.
    UserControl.setScaleMode(control::ScaleModeKind::Pixels);
    UserControl.setAutoRedraw(true);
    UserControl.setDefaultCancel(true);
    UserControl.setDefaultSize(DesignWidthTwips, DesignHeightTwips);
    UserControl.setPropertyPages({"General", "StandardColor", "StandardFont", "StandardPicture"});
    // The picture holder keeps its own copy of the back colour, so each place that changes the
    // host's colour must pass it on, as setBackColor and ReadProperties do.
    m_Picture.setBackColor(UserControl.BackColor());
    // The host owns the timer; TimerProc is only a borrowed pointer to it.
    TimerProc = &UserControl.Add<platform::ui::Timer>();
    TimerProc->setInterval(HoverIntervalMs);
    // The timer starts stopped, since polling is needed only while the cursor is near the button.
    TimerProc->setTimerEnabled(false);
    // The callback holds a bare this pointer and does not keep the control alive, which is why the
    // destructor has to clear it.
    TimerProc->OnTimer = [this] { TimerProc_Timer(); };
}

CommandBox::~CommandBox() {
    // The timer lives in the host's window, which the window system may keep a moment
    // longer than this object.
    if (TimerProc) {
        // The callback goes first, so that a tick arriving late finds nothing to call instead of
        // reaching a destroyed object.
        TimerProc->OnTimer = nullptr;
        TimerProc->setTimerEnabled(false);
    }
}

const com::DispatchBinding<CommandBox>& CommandBox::Binding() {
    using Self = CommandBox;
    // Built on the first call and shared by every CommandBox after that. hWnd is bound with Get
    // alone and so is read-only, and Refresh is the one method; the rest are read and write
    // properties.
    static const auto binding = com::DispatchBinding<Self>(frame::ClassInfo("CommandBox"))
                                    .Property(TAVELO_PROPERTY(BackColor))
                                    .Property(TAVELO_PROPERTY(ForeColor))
                                    .Property(TAVELO_PROPERTY(Enabled))
                                    .Property(TAVELO_PROPERTY(Font))
                                    .Method(TAVELO_METHOD(Refresh))
                                    .Property(TAVELO_PROPERTY(MouseIcon))
                                    .Property(TAVELO_PROPERTY(MousePointer))
                                    .Property(TAVELO_PROPERTY(OLEDropMode))
                                    .Property(TAVELO_PROPERTY(Picture))
                                    .Property(TAVELO_PROPERTY(RightToLeft))
                                    .Property(TAVELO_PROPERTY(Alignment))
                                    .Property(TAVELO_PROPERTY(AlignPicture))
                                    .Property(TAVELO_PROPERTY(Interleave))
                                    .Property(TAVELO_PROPERTY(Text))
                                    .Property(TAVELO_PROPERTY(style))
                                    .Property(TAVELO_PROPERTY(ShowFocusRect))
                                    .Get(TAVELO_GET(hWnd))
                                    .Property(TAVELO_PROPERTY(MaskColor))
                                    .Property(TAVELO_PROPERTY(UseMaskColor))
                                    .Property(TAVELO_PROPERTY(HighLighted))
                                    .Property(TAVELO_PROPERTY(ForeColorHighLighted))
                                    .Complete();
    return binding;
}

// ---------------------------------------------------------------------------------------
// Properties of the host

OLE_COLOR CommandBox::BackColor() const {
    return UserControl.BackColor();
}
// The order matters: the prepared pictures depend on the back colour, so the holder must have the
// new value before PreparePictures runs, and the pictures must be ready before Redraw copies one.
// Nothing changes size, so no Layout is needed.
void CommandBox::setBackColor(OLE_COLOR value) {
    UserControl.setBackColor(value);
    m_Picture.setBackColor(value);
    PreparePictures();
    Redraw();
    UserControl.PropertyChanged("BackColor");
}

OLE_COLOR CommandBox::ForeColor() const {
    return UserControl.ForeColor();
}
// The text colour does not enter the prepared pictures, so a repaint is enough.
void CommandBox::setForeColor(OLE_COLOR value) {
    UserControl.setForeColor(value);
    Redraw();
    UserControl.PropertyChanged("ForeColor");
}

bool CommandBox::Enabled() const {
    return UserControl.Enabled();
}
void CommandBox::setEnabled(bool value) {
    UserControl.setEnabled(value);
    // A button without a picture keeps StateNoPicture whether enabled or not, because the state
    // also selects the surface to copy. With a picture, enabling looks at the mouse at once: state
    // 2 becomes 0 if the cursor is over the button and 1 if it is elsewhere.
    if (m_State != StateNoPicture) {
        if (value)
            m_State = IsMouseOver() ? StateHot : StateNormal;
        else
            m_State = StateDisabled;
    }
    Redraw();
    UserControl.PropertyChanged("Enabled");
}

std::shared_ptr<gdi::StdFont> CommandBox::Font() const {
    return UserControl.Font();
}
// A new font changes the size of the caption, so the positions must be worked out again, not just
// repainted.
void CommandBox::setFont(std::shared_ptr<gdi::StdFont> value) {
    UserControl.setFont(std::move(value));
    Layout();
    UserControl.PropertyChanged("Font");
}

std::shared_ptr<gdi::StdPicture> CommandBox::MouseIcon() const {
    return UserControl.MouseIcon();
}
void CommandBox::setMouseIcon(std::shared_ptr<gdi::StdPicture> value) {
    UserControl.setMouseIcon(std::move(value));
    UserControl.PropertyChanged("MouseIcon");
}

std::int16_t CommandBox::MousePointer() const {
    return UserControl.MousePointer();
}
void CommandBox::setMousePointer(std::int16_t value) {
    UserControl.setMousePointer(value);
    UserControl.PropertyChanged("MousePointer");
}

std::int16_t CommandBox::OLEDropMode() const {
    return UserControl.OLEDropMode();
}
void CommandBox::setOLEDropMode(std::int16_t value) {
    UserControl.setOLEDropMode(value);
    UserControl.PropertyChanged("OLEDropMode");
}

bool CommandBox::RightToLeft() const {
    return UserControl.RightToLeft();
}
void CommandBox::setRightToLeft(bool value) {
    // Stored for the container only: the drawing does not use it.
    UserControl.setRightToLeft(value);
    UserControl.PropertyChanged("RightToLeft");
}

std::int32_t CommandBox::hWnd() const {
    // Window handles on Windows carry only 32 significant bits, so the handle fits the Long that
    // automation clients expect.
    return static_cast<std::int32_t>(UserControl.hWnd().value);
}

void CommandBox::Refresh() {
    // Only asks the host to refresh its retained surface; this method does not call Redraw to
    // build the content again.
    UserControl.Refresh();
}

// ---------------------------------------------------------------------------------------
// Properties of the control

std::shared_ptr<gdi::StdPicture> CommandBox::Picture() const {
    return m_Picture.Picture();
}
// The holder must have the new picture before PreparePictures renders it, and Layout follows
// because the picture's size and presence decide where picture and caption go. A null value
// removes the picture.
void CommandBox::setPicture(std::shared_ptr<gdi::StdPicture> value) {
    m_Picture.setPicture(std::move(value));
    PreparePictures();
    Layout();
    UserControl.PropertyChanged("Picture");
}

void CommandBox::setAlignment(std::int32_t value) {
    m_Alignment = value;
    Layout();
    UserControl.PropertyChanged("Alignment");
}

void CommandBox::setAlignPicture(std::int32_t value) {
    m_AlignPicture = value;
    Layout();
    UserControl.PropertyChanged("AlignPicture");
}

// Container units per pixel of the control: 15 in a twips container, 1 in a pixel one.
// A control without width has no factor: 0 / 0 is the runtime's overflow, x / 0 its
// division by zero.
float CommandBox::ScaleFactor() {
    // The same width is read twice, once in the container's units and once in twips. A button 1500
    // twips wide in a container that measures in points reports 75, which gives 15 * 75 / 1500 =
    // 0.75 points per pixel.
    const float containerWidth = static_cast<float>(UserControl.Extender().Width());
    const float ownTwips = static_cast<float>(UserControl.Width());
    if (ownTwips == 0.0f)
        throw RuntimeError(containerWidth == 0.0f ? ErrorNumber::Overflow
                                                  : ErrorNumber::DivisionByZero);
    return 15.0f * containerWidth / ownTwips;
}

std::int32_t CommandBox::Interleave() {
    // The stored gap is in pixels, so it is converted at each reading: 5 pixels read as 75 in a
    // twips container and as 5 in a pixel one. A control without width raises the error of
    // ScaleFactor here as well.
    const float factor = ScaleFactor();
    return automation::CLng(static_cast<double>(m_Interleave) * static_cast<double>(factor));
}
void CommandBox::setInterleave(std::int32_t value) {
    const std::int32_t rounded = automation::CLng(static_cast<double>(ScaleFactor()));
    m_Interleave = automation::IntDiv(value, rounded); // 11 for a factor that rounds to 0
    Layout();
    UserControl.PropertyChanged("Interleave");
}

void CommandBox::setText(const std::string& value) {
    // m_Text and m_TextAnsi must change together: the property returns the first and the drawing
    // calls take the second. InitProperties and ReadProperties, which set the text without this
    // setter, repeat the conversion for that reason.
    m_Text = value;
    m_TextAnsi = gdi::Utf8ToSystemCodePage(m_Text);
    Layout();
    UserControl.PropertyChanged("Text");
}

void CommandBox::setstyle(std::int32_t value) {
    m_Style = value;
    // The inset belongs to the frame style, so it is computed before Layout places picture and
    // caption within it.
    ComputeInset();
    Layout();
    UserControl.PropertyChanged("Style");
}

void CommandBox::setShowFocusRect(bool value) {
    m_ShowFocusRect = value;
    Redraw();
    UserControl.PropertyChanged("ShowFocusRect");
}

void CommandBox::setMaskColor(OLE_COLOR value) {
    m_MaskColor = value;
    // The mask colour is applied while the surfaces are prepared, not while painting, so a repaint
    // alone would still show the old pictures.
    PreparePictures();
    Redraw();
    UserControl.PropertyChanged("MaskColor");
}

void CommandBox::setUseMaskColor(bool value) {
    m_UseMaskColor = value;
    PreparePictures();
    Redraw();
    UserControl.PropertyChanged("UseMaskColor");
}

void CommandBox::setHighLighted(bool value) {
    m_HighLighted = value;
    Redraw();
    UserControl.PropertyChanged("HighLighted");
}

void CommandBox::setForeColorHighLighted(OLE_COLOR value) {
    m_ForeColorHighLighted = value;
    Redraw();
    UserControl.PropertyChanged("ForeColorHighLighted");
}

// ---------------------------------------------------------------------------------------
// Creation, persistence, destruction

void CommandBox::ResetSurfaces() {
    // Assigning a new surface frees the one held before, so this may be called again on a control
    // that already has its surfaces.
    for (auto& surface : m_Pictures)
        surface = std::make_unique<gfx::clsGFX_2D>();
}

// Has to come before anything that prepares pictures. It also undoes Terminate by clearing the
// flag and making the surfaces again.
void CommandBox::Initialize() {
    m_Terminating = false;
    ResetSurfaces();
}

// Gives a newly placed control its starting values, while a stored one gets them from
// ReadProperties. Apart from the font and the name, which come from the container, the values here
// match the defaults used there and in WriteProperties; change all three together.
void CommandBox::InitProperties() {
    UserControl.setFont(UserControl.Ambient().Font());
    m_AlignPicture = 0;
    m_Interleave = DefaultInterleave;
    // The caption starts as the name the container gave the control.
    m_Text = UserControl.Extender().Name();
    m_TextAnsi = gdi::Utf8ToSystemCodePage(m_Text);
    m_Alignment = DefaultAlignment;
    m_Style = DefaultStyle;
    m_ShowFocusRect = true;
    m_MaskColor = Magenta;
    m_UseMaskColor = false;
    m_HighLighted = false;
    m_ForeColorHighLighted = ButtonText;
    m_Picture.setPicture(nullptr);
    // Follows from the empty picture set just above, so there is nothing to prepare and
    // PreparePictures is not called.
    m_State = StateNoPicture;
    m_Pressed = false;
    m_HasFocus = false;
    // Needs m_Style, so it stays after the assignments. Positions are not computed here; Resize
    // does that through Layout.
    ComputeInset();
}

// Most values go straight to the host or the fields instead of through the setters, which would
// prepare, lay out or repaint for one property after another while the rest are still unread. A
// value of the wrong kind throws from Read and leaves the properties after it unread.
void CommandBox::ReadProperties(persist::PropertyBag& bag) {
    UserControl.setBackColor(ReadColor(bag, "BackColor", ButtonFace));
    UserControl.setForeColor(ReadColor(bag, "ForeColor", ButtonText));
    UserControl.setEnabled(ReadBoolean(bag, "Enabled", true));
    std::shared_ptr<gdi::StdFont> font = Read<std::shared_ptr<gdi::StdFont>>(
        bag, "Font", com::FontVariant(UserControl.Ambient().Font()), com::TypeRef::Font());
    // The stored font can be read as null, and the ambient font then takes its place.
    UserControl.setFont(font ? font : UserControl.Ambient().Font());
    setMouseIcon(Read<std::shared_ptr<gdi::StdPicture>>(
        bag, "MouseIcon", com::PictureVariant(nullptr), com::TypeRef::Picture()));
    UserControl.setMousePointer(ReadInteger(bag, "MousePointer", 0));
    UserControl.setOLEDropMode(ReadInteger(bag, "OLEDropMode", 0));
    m_Picture.setPicture(Read<std::shared_ptr<gdi::StdPicture>>(
        bag, "Picture", com::PictureVariant(nullptr), com::TypeRef::Picture()));
    // Back colour was read first, so the holder gets the stored colour and not the one it was
    // given in the constructor.
    m_Picture.setBackColor(UserControl.BackColor());
    UserControl.setRightToLeft(ReadBoolean(bag, "RightToLeft", false));
    m_Alignment = ReadLong(bag, "Alignment", DefaultAlignment);
    m_AlignPicture = ReadLong(bag, "AlignPicture", 0);
    m_Interleave = ReadLong(bag, "Interleave", DefaultInterleave);
    m_Text = Read<std::string>(bag, "Text", Variant(UserControl.Extender().Name()),
                               com::TypeRef::String());
    m_TextAnsi = gdi::Utf8ToSystemCodePage(m_Text);
    m_Style = ReadLong(bag, "Style", DefaultStyle);
    m_ShowFocusRect = ReadBoolean(bag, "ShowFocusRect", true);
    m_MaskColor = ReadColor(bag, "MaskColor", Magenta);
    m_UseMaskColor = ReadBoolean(bag, "UseMaskColor", false);
    m_HighLighted = ReadBoolean(bag, "HighLighted", false);
    m_ForeColorHighLighted = ReadColor(bag, "ForeColorHighLighted", ButtonText);
    // Done once, after the picture, the back colour and both mask properties have been read, since
    // the prepared surfaces depend on all of them.
    PreparePictures();
    ComputeInset();
}

// Each value is passed with its default, and a property bag may leave out a value equal to it. The
// reader then supplies its own default, so name, type and default must agree with ReadProperties
// line for line, or a saved control comes back changed.
void CommandBox::WriteProperties(persist::PropertyBag& bag) {
    bag.WriteProperty("BackColor", Color(UserControl.BackColor()), Color(ButtonFace));
    bag.WriteProperty("ForeColor", Color(UserControl.ForeColor()), Color(ButtonText));
    bag.WriteProperty("Enabled", Variant(UserControl.Enabled()), Variant(true));
    // Hands the bag a copy of the font object, so later changes to the control's live font do not
    // reach what was stored. The host's font must not be null here.
    bag.WriteProperty("Font", com::FontVariant(std::make_shared<gdi::StdFont>(*UserControl.Font())),
                      com::FontVariant(UserControl.Ambient().Font()));
    bag.WriteProperty("MouseIcon", StoredPicture(UserControl.MouseIcon()),
                      com::PictureVariant(nullptr));
    bag.WriteProperty("MousePointer", Variant(UserControl.MousePointer()),
                      Variant(std::int16_t{0}));
    bag.WriteProperty("OLEDropMode", Variant(UserControl.OLEDropMode()), Variant(std::int16_t{0}));
    bag.WriteProperty("Picture", StoredPicture(m_Picture.Picture()), com::PictureVariant(nullptr));
    bag.WriteProperty("RightToLeft", Variant(UserControl.RightToLeft()), Variant(false));
    bag.WriteProperty("Alignment", Variant(m_Alignment), Variant(DefaultAlignment));
    bag.WriteProperty("AlignPicture", Variant(m_AlignPicture), Variant(std::int32_t{0}));
    // Written in pixels as kept, not in container units, so saving needs no scale factor and works
    // for a control without width too.
    bag.WriteProperty("Interleave", Variant(m_Interleave), Variant(DefaultInterleave));
    bag.WriteProperty("Text", Variant(m_Text), Variant(UserControl.Extender().Name()));
    bag.WriteProperty("Style", Variant(m_Style), Variant(DefaultStyle));
    bag.WriteProperty("ShowFocusRect", Variant(m_ShowFocusRect), Variant(true));
    bag.WriteProperty("MaskColor", Color(m_MaskColor), Color(Magenta));
    bag.WriteProperty("UseMaskColor", Variant(m_UseMaskColor), Variant(false));
    bag.WriteProperty("HighLighted", Variant(m_HighLighted), Variant(false));
    bag.WriteProperty("ForeColorHighLighted", Color(m_ForeColorHighLighted), Color(ButtonText));
}

void CommandBox::Terminate() {
    // The flag is raised before the surfaces go, so the object is already marked as ending while
    // they are released. The object itself may live on after this call, with Pictures returning
    // null until Initialize runs again.
    m_Terminating = true;
    for (auto& surface : m_Pictures)
        surface.reset();
    StopHoverTracking();
}

const gfx::clsGFX_2D* CommandBox::Pictures(int i) const noexcept {
    // Accepts any index: StateNoPicture (-1) and values from 3 up give null, so the result of
    // State() can be passed in directly. The pointer is borrowed and ends with the surface, at
    // Terminate or at the next ResetSurfaces.
    if (i < 0 || i >= static_cast<int>(m_Pictures.size())) return nullptr;
    return m_Pictures[static_cast<std::size_t>(i)].get();
}

} // namespace tavelo::commandbox
