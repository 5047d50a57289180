// The handle table and the calls common to every drawing object.
#include "platform/gdi/GdiObjects.h"

#include <cstring>

namespace tavelo::platform::gdi {
namespace detail {
namespace {

// A handle is generation << kIndexBits | slot index. Generations start at 1, so no live
// handle is 0; a slot whose generation would wrap is retired, so a stale value never names
// a later object.
constexpr int kIndexBits = 18;
// The low 18 bits, so at most 262144 slots. Generation 1 in slot 5 makes the handle 262144 + 5 =
// 262149.
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
// The 14 bits left over: a slot serves generations 1 to 16383.
constexpr std::uint32_t kMaxGeneration = (1u << (32 - kIndexBits)) - 1;

// One table entry. The generation is that of the current handle or, while the slot is free and
// object is null, of the next one.
struct Slot {
    std::uint32_t generation = 1;
    std::unique_ptr<Object> object;
};

// Slots are never removed, so an index stays valid for good. Only slots that can still be reused
// are listed in freeSlots.
struct Table {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
};

// Never destroyed: objects that outlive main (a static font, say) may still delete their
// handles while the program ends.
Table& TheTable() {
    static Table* table = new Table;
    return *table;
}

} // namespace

// Takes ownership and returns the new handle. On a full table it returns 0 and the object is
// destroyed with the parameter.
std::uint32_t Register(std::unique_ptr<Object> object) {
    Table& t = TheTable();
    std::uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        if (t.slots.size() > kIndexMask) return 0; // table full: creation fails
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    // Taken only after emplace_back, which may move the slots.
    Slot& s = t.slots[index];
    s.object = std::move(object);
    return (s.generation << kIndexBits) | index;
}

// The pointer stays valid until the handle is unregistered: the object lives on the heap, so
// growth of the table does not move it.
Object* Find(std::uint32_t handle) {
    if (handle == 0) return nullptr;
    Table& t = TheTable();
    const std::uint32_t index = handle & kIndexMask;
    if (index >= t.slots.size()) return nullptr;
    Slot& s = t.slots[index];
    // A value freed earlier carries an older generation and fails here. A value that happens to
    // match a free or retired slot still yields null, as such a slot holds no object.
    if (s.generation != (handle >> kIndexBits)) return nullptr;
    return s.object.get();
}

// An unknown or stale handle is ignored, so a second call does no harm.
void Unregister(std::uint32_t handle) {
    if (!Find(handle)) return;
    Table& t = TheTable();
    const std::uint32_t index = handle & kIndexMask;
    Slot& s = t.slots[index];
    // The object is taken out first and destroyed last, when the slot is already updated. A
    // destructor that reaches the table then finds the handle stale and the table consistent.
    std::unique_ptr<Object> dying = std::move(s.object);
    if (s.generation < kMaxGeneration) {
        ++s.generation;
        t.freeSlots.push_back(index);
    } else {
        s.generation = 0; // retired: no handle has generation 0
    }
    dying.reset();
}

// One shared 1 by 1 bitmap, created on the first call. SelectObject does not record an owner for
// it, so many contexts can hold it at once.
HBITMAP StockBitmap() {
    static const HBITMAP stock = [] {
        auto b = MakeBitmap(1, 1, 8, false);
        b->palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        b->stock = true;
        return HBITMAP{Register(std::move(b))};
    }();
    return stock;
}

HBRUSH StockBrush(int which) {
    static const std::vector<HBRUSH> stock = [] {
        std::vector<HBRUSH> v;
        // The position is the stock number, so the order matters; the last entry belongs to the
        // hollow brush.
        const COLORREF colors[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000, 0};
        for (int i = 0; i < 6; ++i) {
            auto b = std::make_unique<BrushObj>();
            b->color = colors[i];
            b->hollow = i == NULL_BRUSH;
            b->stock = true;
            v.push_back(HBRUSH{Register(std::move(b))});
        }
        return v;
    }();
    return (which >= 0 && which < 6) ? stock[static_cast<std::size_t>(which)] : HBRUSH{};
}

// Releases one selection of a font or brush; frees it when a delete was waiting for that.
static void ReleaseSelection(std::uint32_t handle) {
    Object* o = Find(handle);
    // Stock objects are not counted, and handle 0 finds nothing, so an empty selection passes
    // through.
    if (!o || o->stock) return;
    if (o->selections > 0) --o->selections;
    if (o->selections == 0 && o->pendingDelete) Unregister(handle);
}

void ReleaseDcSelections(DcObj& dc) {
    // Only memory contexts mark a bitmap as theirs, so only they clear the mark. The bitmap itself
    // is not freed: DeleteObject refuses a selected one rather than postponing the delete.
    if (BitmapObj* b = FindBitmap(dc.bitmap.value); b && dc.type == DcType::Memory) {
        b->selectedBy = 0;
    }
    ReleaseSelection(dc.font.value);
    ReleaseSelection(dc.brush.value);
    // Cleared handles make a second call harmless, as it would otherwise lower the counts again.
    dc.font = HFONT{};
    dc.brush = HBRUSH{};
    dc.bitmap = HBITMAP{};
}

} // namespace detail

using namespace detail;

// Contexts and icons are refused; icons go through DestroyIcon. A selected bitmap makes the call
// fail, while a selected font or brush reports success and is freed on its last release.
BOOL DeleteObject(HGDIOBJ object) {
    Object* o = Find(object.value);
    if (!o || o->kind == Kind::Dc || o->kind == Kind::Icon) return FALSE;
    // Reported as success although nothing is freed, so callers need not tell stock objects apart.
    if (o->stock) return TRUE;
    if (o->kind == Kind::Bitmap) {
        // The mark alone is not enough: it blocks the delete only while it still names a live
        // context.
        if (static_cast<BitmapObj*>(o)->selectedBy != 0 &&
            FindDc(static_cast<BitmapObj*>(o)->selectedBy)) {
            return FALSE; // its memory must outlive the context that draws on it
        }
    } else if (o->selections > 0) {
        // The handle still resolves for the contexts holding it, but SelectObject no longer
        // accepts it.
        o->pendingDelete = true;
        return TRUE;
    }
    Unregister(object.value);
    return TRUE;
}

// Returns the handle that was selected before, for the caller to restore later, or a null handle
// on failure with the context unchanged.
HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ object) {
    DcObj* dc = FindDc(dcHandle.value);
    Object* o = Find(object.value);
    if (!dc || !o || o->pendingDelete) return HGDIOBJ{};
    switch (o->kind) {
    case Kind::Bitmap: {
        if (dc->type != DcType::Memory) return HGDIOBJ{};
        auto* b = static_cast<BitmapObj*>(o);
        // Must come before the ownership test, which would reject a bitmap already held by this
        // very context. The clip is kept in this case.
        if (dc->bitmap == HBITMAP{object.value}) return object;
        // A bitmap belongs to one live context at a time; stock bitmaps are exempt.
        if (!b->stock && b->selectedBy != 0 && FindDc(b->selectedBy)) return HGDIOBJ{};
        const HBITMAP previous = dc->bitmap;
        if (BitmapObj* old = FindBitmap(previous.value)) old->selectedBy = 0;
        if (!b->stock) b->selectedBy = dcHandle.value;
        dc->bitmap = HBITMAP{object.value};
        dc->clip.reset(); // a clip belongs to the surface it was set on
        return previous;
    }
    case Kind::Font:
    case Kind::Brush: {
        std::uint32_t& slot = o->kind == Kind::Font ? dc->font.value : dc->brush.value;
        // A null font stands for the system font, so the real handle is filled in and the caller
        // gets something it can select back. A brush has no such default, and the previous one may
        // be null.
        if (slot == 0 && o->kind == Kind::Font) slot = StockFont(SYSTEM_FONT).value;
        const std::uint32_t previous = slot;
        // Reselecting the same object must not count it twice.
        if (previous == object.value) return object;
        if (!o->stock) ++o->selections;
        // The context must hold the new handle before the old object can be freed below.
        slot = object.value;
        // A replaced object that was deleted while selected goes now; the caller gets a
        // handle that is already stale, as it asked for the delete.
        if (Object* old = Find(previous); old && !old->stock) {
            if (old->selections > 0) --old->selections;
            if (old->selections == 0 && old->pendingDelete) Unregister(previous);
        }
        return HGDIOBJ{previous};
    }
    default:
        return HGDIOBJ{};
    }
}

// Returns the bytes written, or the size needed when buffer is null. Failure and kinds without a
// record give 0.
int GetObjectA(HGDIOBJ object, int bufferSize, void* buffer) {
    Object* o = Find(object.value);
    if (!o || bufferSize < 0) return 0;
    switch (o->kind) {
    case Kind::Bitmap: {
        auto* b = static_cast<BitmapObj*>(o);
        if (!buffer) return static_cast<int>(sizeof(BITMAP));
        if (bufferSize < BITMAP_RECORD_SIZE_32) return 0;
        BITMAP bm;
        bm.bmType = 0;
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmWidthBytes = b->stride;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b->bitsPerPixel);
        // The stock bitmap is shared, so no pointer to its pixels is given out.
        bm.bmBits = b->stock ? nullptr : b->pixels;
        // Two record sizes are served: the full BITMAP, or its leading BITMAP_RECORD_SIZE_32 bytes
        // when the buffer is shorter than that.
        const int n = bufferSize >= static_cast<int>(sizeof(BITMAP))
                          ? static_cast<int>(sizeof(BITMAP))
                          : BITMAP_RECORD_SIZE_32;
        std::memcpy(buffer, &bm, static_cast<std::size_t>(n));
        return n;
    }
    case Kind::Font: {
        auto* f = static_cast<FontObj*>(o);
        if (!buffer) return static_cast<int>(sizeof(LOGFONTA));
        // Unlike the other kinds, a font record is cut to whatever fits; a size of 0 copies
        // nothing and returns 0.
        const int n = std::min(bufferSize, static_cast<int>(sizeof(LOGFONTA)));
        std::memcpy(buffer, &f->logFont, static_cast<std::size_t>(n));
        return n;
    }
    case Kind::Brush: {
        auto* br = static_cast<BrushObj*>(o);
        if (!buffer) return static_cast<int>(sizeof(COLORREF));
        if (bufferSize < static_cast<int>(sizeof(COLORREF))) return 0;
        std::memcpy(buffer, &br->color, sizeof(COLORREF));
        return static_cast<int>(sizeof(COLORREF));
    }
    default:
        return 0;
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    Object* o = Find(object.value);
    if (!o) return 0;
    switch (o->kind) {
    case Kind::Dc:
        // Window and screen contexts both report OBJ_DC.
        return static_cast<DcObj*>(o)->type == DcType::Memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Icon:
        return OBJ_ICON;
    }
    return 0;
}

HGDIOBJ GetStockObject(int which) {
    // Relies on the brush numbers being contiguous and matching the positions in StockBrush.
    if (which >= WHITE_BRUSH && which <= NULL_BRUSH) return StockBrush(which);
    if (which == SYSTEM_FONT || which == DEFAULT_GUI_FONT) return StockFont(which);
    return HGDIOBJ{};
}

HGDIOBJ GetCurrentObject(HDC dcHandle, DWORD objectType) {
    DcObj* dc = FindDc(dcHandle.value);
    if (!dc) return HGDIOBJ{};
    switch (objectType) {
    case OBJ_BITMAP:
        return dc->bitmap;
    case OBJ_FONT:
        // Reports the default without storing it, so the context's font stays null until
        // SelectObject fills it in.
        return dc->font ? HGDIOBJ{dc->font} : HGDIOBJ{StockFont(SYSTEM_FONT)};
    case OBJ_BRUSH:
        return dc->brush;
    default:
        return HGDIOBJ{};
    }
}

} // namespace tavelo::platform::gdi
