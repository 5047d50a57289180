// Draws through the raster class on its own: a surface filled, a circle and a line drawn,
// the colours inverted, a pixel read back and the surface saved as PNG.
//
//   raster-example [out.png]
#include "gfx/clsGFX_2D.h"
#include "platform/gdi/Png.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) try {
    tavelo::gfx::clsGFX_2D surface;
    if (!surface.Create(64, 32)) {
        std::fprintf(stderr, "raster-example: %s\n", surface.Get_LastError().c_str());
        return 1;
    }
    // Colours are RGB values, red in the low byte.
    surface.Draw_StartSession();
    surface.Color_Fill(0x00FF0000); // blue
    surface.Draw_Circle(32, 16, 10, 0x0000FF00);
    surface.Draw_Line(0, 0, 63, 31, 0x000000FF);
    surface.Color_Invert();
    const std::int32_t corner = surface.Draw_ReadPixel(63, 0);
    surface.Draw_EndSession();

    std::printf("%dx%d, pixel (63, 0) = 0x%06X\n", surface.Get_Width(), surface.Get_Height(),
                static_cast<unsigned>(corner));
    if (argc > 1 && !tavelo::platform::gdi::SavePng(surface.Get_hDIB(), argv[1])) {
        std::fprintf(stderr, "raster-example: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "raster-example: %s\n", e.what());
    return 1;
}
