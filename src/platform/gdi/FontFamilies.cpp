// The font families fontconfig knows, for pickers: each family once, sorted without regard to
// ASCII case.
#include "platform/gdi/Font.h"
#include "platform/gdi/FontEngine.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>

namespace tavelo::platform::gdi {

namespace {
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}
} // namespace

std::vector<std::string> FontFamilies() {
    std::vector<std::string> families;
    if (!detail::FontconfigReady()) return families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    std::set<std::string> seen;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        // A font may name its family in several languages; the first name is the usual one.
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
        std::string name(reinterpret_cast<const char*>(family));
        if (seen.insert(Lower(name)).second) families.push_back(std::move(name));
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    std::sort(families.begin(), families.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    return families;
}

} // namespace tavelo::platform::gdi
