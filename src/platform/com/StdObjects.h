#pragma once
// The standard font and picture objects as dispatchable objects, so that they travel in
// Variants (property bags, dispatch arguments, ambient properties) and scripts can drive
// them late-bound (Font.Bold = True). A wrapper shares the object it wraps: changes through
// either are the same change. Wrapping a null pointer gives Nothing.
#include "platform/automation/Variant.h"
#include "platform/com/Dispatchable.h"
#include "platform/com/ObjectAdapter.h"
#include "platform/com/TypeInfo.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Picture.h"

#include <memory>

namespace tavelo::platform::com {

// The library holding the standard "Font" and "Picture" interfaces.
const TypeLibrary& StandardTypes();

class FontObject final : public Dispatchable {
  public:
    explicit FontObject(std::shared_ptr<gdi::StdFont> font) : font_(std::move(font)) {}
    const std::shared_ptr<gdi::StdFont>& Font() const noexcept { return font_; }

    const InterfaceInfo& TypeInfo() const override;
    Variant Invoke(DispId id, InvokeKind kind, std::span<Variant> args) override;

  private:
    std::shared_ptr<gdi::StdFont> font_;
};

class PictureObject final : public Dispatchable {
  public:
    explicit PictureObject(std::shared_ptr<gdi::StdPicture> picture)
        : picture_(std::move(picture)) {}
    const std::shared_ptr<gdi::StdPicture>& Picture() const noexcept { return picture_; }

    const InterfaceInfo& TypeInfo() const override;
    Variant Invoke(DispId id, InvokeKind kind, std::span<Variant> args) override;

  private:
    std::shared_ptr<gdi::StdPicture> picture_;
};

// Variant forms. FontOf/PictureOf give nullptr for Nothing and raise 13 for anything that
// is neither Nothing nor that kind of object.
Variant FontVariant(std::shared_ptr<gdi::StdFont> font);
Variant PictureVariant(std::shared_ptr<gdi::StdPicture> picture);
std::shared_ptr<gdi::StdFont> FontOf(const Variant& v);
std::shared_ptr<gdi::StdPicture> PictureOf(const Variant& v);

template <> struct ObjectAdapter<gdi::StdFont> {
    static automation::ObjectPtr Wrap(std::shared_ptr<gdi::StdFont> p) {
        if (!p) return nullptr;
        return std::make_shared<FontObject>(std::move(p));
    }
    static std::shared_ptr<gdi::StdFont> Unwrap(const automation::ObjectPtr& o) {
        auto f = std::dynamic_pointer_cast<FontObject>(o);
        return f ? f->Font() : nullptr;
    }
};
template <> struct ObjectAdapter<gdi::StdPicture> {
    static automation::ObjectPtr Wrap(std::shared_ptr<gdi::StdPicture> p) {
        if (!p) return nullptr;
        return std::make_shared<PictureObject>(std::move(p));
    }
    static std::shared_ptr<gdi::StdPicture> Unwrap(const automation::ObjectPtr& o) {
        auto f = std::dynamic_pointer_cast<PictureObject>(o);
        return f ? f->Picture() : nullptr;
    }
};

} // namespace tavelo::platform::com
