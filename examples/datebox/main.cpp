// Embeds a DateBox in a program of its own: registers the Tavelo library, creates a form,
// places a DateBox on it by programmatic identifier, types a date into it as a user would
// and prints the control's value.
//
//   datebox-example [--window] [registry-file]
//
// The registry file defaults to one in the temporary directory, so trying the example
// leaves the user's own registry alone. The window system is the headless one, where the
// example injects the keys itself; with --window the form opens in a real window (SDL2),
// the user types the date and the value is printed when the window is closed.
#include "frame/EntryPoints.h"
#include "platform/com/Registry.h"
#include "platform/control/Container.h"
#include "platform/dates/Dates.h"
#include "platform/locale/Locale.h"
#include "platform/ui/Backends.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSystem.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace com = tavelo::platform::com;
namespace control = tavelo::platform::control;
namespace dates = tavelo::platform::dates;
namespace ui = tavelo::platform::ui;

// A click into the day field, then the digits of 5 March 2004, one key at a time as a user
// types them: a field that is full moves the caret on to the next one. The value is a date
// once every field holds a number.
static void TypeDate(control::SitedControl& box) {
    ui::POINT p{3, 0};
    ui::ClientToScreen(box.Host()->hWnd(), &p);
    ui::InjectClick(ui::vbLeftButton, p.x, p.y + static_cast<int>(box.Host()->ScaleHeight() / 30));
    ui::DoEvents();
    for (char digit : std::string("05032004")) {
        ui::InjectKeyDown(digit);
        ui::DoEvents();
        ui::InjectKeyUp(digit);
        ui::DoEvents();
    }
}

int main(int argc, char** argv) try {
    const bool window = argc > 1 && std::string_view(argv[1]) == "--window";
    if (window) --argc, ++argv;
    const std::filesystem::path registry =
        argc > 1 ? std::filesystem::path(argv[1])
                 : std::filesystem::temp_directory_path() / "tavelo-example-registry.json";
    if (window) ui::StartWindowSystem(ui::CreateBackend("sdl"));
    com::SetDefaultRegistryPath(registry);
    // Field order and separators follow the regional settings; pin them for a stable output.
    tavelo::platform::locale::SetLocale("en_US");

    // What an installer does once: the library writes its classes into the registry.
    if (DllRegisterServer() != com::S_OK) {
        std::fprintf(stderr, "datebox-example: registering the library failed\n");
        return 1;
    }

    control::Container form("Form1");
    form.setCaption("Example");
    form.SetSize(4800, 1200);
    form.OnEvent([](control::SitedControl& c, const com::FuncInfo& event, auto) {
        if (event.name == "Change") std::printf("%s: Change\n", c.Name().c_str());
    });
    // The container finds the class in the registry and loads its library by the path there.
    control::SitedControl& box = form.AddControl("Tavelo.DateBox", "DateBox1", 120, 120, 1800, 330);
    box.Set("DateFormat", com::Variant(std::string("dd/mm/yyyy")));
    form.Show();

    if (window) {
        std::puts("Type a date into the box, then close the window.");
        ui::RunModalLoop([&] { return !form.Form().IsLoaded(); });
    } else {
        TypeDate(box);
    }

    const com::Variant value = box.Get("Value");
    std::printf("Value = %s\n", dates::Format(value.ToDate(), "yyyy-mm-dd").c_str());
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "datebox-example: %s\n", e.what());
    return 1;
}
