/*
 * Carries out the commands: each loads the control library, starts a window system where it needs
 * one, works through a FormSession or DesignerWindow, and turns the result into an exit code. The
 * helpers at the top report failures on stderr and hand back null or false, so a command only has
 * to return. Order matters in the longer ones: the demo and the designer register the library
 * before a form is opened, and the window system is started before the session or designer is
 * made. The library is declared before the object that borrows its type library, and so outlives
 * it.
 */
#include "host/Commands.h"

#include "host/CommandLine.h"
#include "host/DemoForm.h"
#include "host/DesignerWindow.h"
#include "host/FormSession.h"
#include "host/ServerLibrary.h"
#include "host/TypeLibText.h"

#include "platform/automation/RuntimeError.h"
#include "platform/dates/Dates.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/Backends.h"
#include "platform/ui/WindowSystem.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tavelo::host {

namespace fs = std::filesystem;
namespace persist = platform::persist;
namespace ui = platform::ui;

namespace {

void Error(const std::string& text) {
    std::fprintf(stderr, "tavelo-host: %s\n", text.c_str());
}

// The library named, or the default; nullptr (reported) when it cannot be loaded.
std::unique_ptr<ServerLibrary> LoadLibrary(const std::optional<fs::path>& named) {
    // DefaultLibraryPath is called inside the try as well, so a failure to find the default is
    // reported like a failure to load.
    try {
        return std::make_unique<ServerLibrary>(named ? *named : DefaultLibraryPath());
    } catch (const std::exception& e) {
        Error(e.what());
        return nullptr;
    }
}

// The default library, registered unless the registry already leads to it; nullptr
// (reported) on failure.
std::unique_ptr<ServerLibrary> LoadRegisteredLibrary() {
    // Registration needs the loaded library, and a library that loads but cannot be registered is
    // dropped, so a non-null result means both steps succeeded.
    auto library = LoadLibrary(std::nullopt);
    if (!library) return nullptr;
    try {
        EnsureRegistered(*library);
    } catch (const std::exception& e) {
        Error(e.what());
        return nullptr;
    }
    return library;
}

// Real windows when one can be shown and the build has a window backend; else headless.
bool StartWindows(bool headless) {
    // The result says what was really started and can be true when `headless` was false: a window
    // backend that throws is reported and replaced. Callers must go on with the returned value,
    // not with the one they passed in.
    if (!headless) {
        try {
            ui::StartWindowSystem(ui::CreateBackend("sdl"));
            return false;
        } catch (const std::exception& e) {
            Error(std::string("no window backend (") + e.what() + "); running headless");
        }
    }
    ui::StartWindowSystem(ui::CreateBackend("headless", 1024, 768));
    return true;
}

// Runs `open` on a form file, reporting its errors with the file's name; false on failure.
template <class F> bool Opening(const fs::path& form, F open) {
    // The general handler comes last, so that a form error keeps its position and a runtime error
    // its number in the message.
    try {
        open();
        return true;
    } catch (const persist::FormFileError& e) {
        if (e.Line())
            Error(form.string() + ":" + std::to_string(e.Line()) + ":" +
                  std::to_string(e.Column()) + ": " + e.Reason());
        else
            Error(form.string() + ": " + e.Reason());
    } catch (const platform::automation::RuntimeError& e) {
        Error(form.string() + ": runtime error " + std::to_string(e.number()) + ": " + e.what());
    } catch (const std::exception& e) {
        Error(form.string() + ": " + e.what());
    }
    return false;
}

bool OpenForm(FormSession& session, const fs::path& form) {
    return Opening(form, [&] { session.OpenFile(form); });
}

// Saves the PNG asked for (headless: after the script; in a window: the first frame shown),
// then, in a window, runs until the form is closed.
int Finish(FormSession& session, const RunOptions& options, bool headless) {
    // The picture is taken before the window loop, since after it the form is closed. A picture
    // that cannot be written ends the command with ExitUsage at once, without entering the loop
    // and whatever the scripts did.
    if (!options.png.empty()) {
        try {
            session.SavePng(options.png);
            std::printf("screenshot: %s\n", fs::absolute(options.png).c_str());
        } catch (const std::exception& e) {
            Error(options.png.string() + ": " + e.what());
            return ExitUsage;
        }
    }
    if (!headless) session.RunUntilClosed();
    // Read after the loop, so failures in handlers that ran while the window was open count too.
    return session.Failures() ? ExitFailed : ExitOk;
}

} // namespace

bool ChooseHeadless(bool asked) {
    // Looks only at the request and the display; a backend that fails to start is found later, in
    // StartWindows.
    return asked || !ui::DisplayAvailable();
}

int RegisterCommand(const std::optional<fs::path>& named, bool unregister) {
    auto library = LoadLibrary(named);
    if (!library) return ExitUsage;
    try {
        if (unregister)
            library->Unregister();
        else
            library->Register();
    } catch (const std::exception& e) {
        Error(e.what());
        return ExitUsage;
    }
    std::printf("%s %s\n", unregister ? "unregistered" : "registered", library->Path().c_str());
    return ExitOk;
}

int TypeLibCommand(const std::optional<fs::path>& named, bool markdown) {
    auto library = LoadLibrary(named);
    if (!library) return ExitUsage;
    try {
        const auto& types = library->TypeLibrary();
        const std::string text = markdown ? TypeLibraryMarkdown(types) : types.Dump();
        // Written by length and not as a format string, so percent signs in the text come out
        // unchanged.
        std::fwrite(text.data(), 1, text.size(), stdout);
    } catch (const std::exception& e) {
        Error(e.what());
        return ExitUsage;
    }
    return ExitOk;
}

int RunFormCommand(const RunOptions& options) {
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be examined counts as no script.
    // The check comes before any window is started.
    if (!options.script.empty() && !fs::is_regular_file(options.script, ec)) {
        Error(options.script.string() + ": no such script");
        return ExitUsage;
    }
    const bool headless = StartWindows(ChooseHeadless(options.headless));
    // A library that fails to load is reported but does not stop the run; the session then gets a
    // null type library.
    auto library = LoadLibrary(std::nullopt); // for enumeration names; the form uses the registry
    FormSession session(
        {headless, options.traceEvents, library ? &library->TypeLibrary() : nullptr});
    if (!OpenForm(session, options.form)) return ExitUsage;
    if (!options.script.empty()) session.RunFormScript(options.script);
    return Finish(session, options, headless);
}

int TestCommand(const std::vector<fs::path>& scripts) {
    auto library = LoadLibrary(std::nullopt);
    if (!library) return ExitUsage;
    int passed = 0, failed = 0, broken = 0;
    // Kept apart from the failure counts because it decides the exit code on its own.
    bool missing = false;
    for (const fs::path& script : scripts) {
        std::error_code ec;
        if (!fs::is_regular_file(script, ec)) {
            Error(script.string() + ": no such script");
            missing = true;
            continue;
        }
        // Each script gets a new window system and an empty now provider, so neither windows nor a
        // clock set by the script before it carry over.
        ui::StartWindowSystem(ui::CreateBackend("headless", 1024, 768));
        platform::dates::SetNowProvider({});
        int failures = 0, checks = 0;
        std::printf("# %s\n", script.c_str());
        try {
            // Done again for each script, inside the try, so a failed registration is charged to
            // that script and the rest still run.
            EnsureRegistered(*library);
            // The session lives only inside this block and is gone before the next script starts
            // another window system.
            FormSession session({true, false, &library->TypeLibrary()});
            session.SetBaseDirectory(script.parent_path());
            session.Script().RunFile(script.string());
            // The counters are copied after RunFile returns. If it throws, the handler below adds
            // one failure and one script error, and the line for this script shows 0 checks.
            failures = session.Failures();
            checks = session.ChecksPassed() + session.ChecksFailed();
            passed += session.ChecksPassed();
            failed += session.ChecksFailed();
            broken += session.Script().ErrorCount();
        } catch (const std::exception& e) {
            Error(script.string() + ": " + e.what());
            ++failures;
            ++broken;
        }
        std::printf("%s: %s (%d checks)\n", script.c_str(), failures ? "FAILED" : "passed", checks);
    }
    platform::dates::SetNowProvider({});
    std::printf("%d checks passed, %d failed, %d script errors\n", passed, failed, broken);
    // A missing script outweighs failed checks: with one file missing and two checks failed the
    // exit code is 2, not 1, though the other scripts have all been run.
    if (missing) return ExitUsage;
    return failed || broken ? ExitFailed : ExitOk;
}

int DemoCommand(const RunOptions& options) {
    std::error_code ec;
    if (!options.script.empty() && !fs::is_regular_file(options.script, ec)) {
        Error(options.script.string() + ": no such script");
        return ExitUsage;
    }
    // Must come before OpenDemo, which asks the registry what it can create and leaves out the
    // sections it cannot.
    auto library = LoadRegisteredLibrary();
    if (!library) return ExitUsage;
    const bool headless = StartWindows(ChooseHeadless(options.headless));
    FormSession session({headless, options.traceEvents, &library->TypeLibrary()});
    try {
        OpenDemo(session);
    } catch (const std::exception& e) {
        Error(std::string("demo: ") + e.what());
        return ExitUsage;
    }
    if (!options.script.empty()) session.RunFormScript(options.script);
    // The walk-through below is for headless runs; in a window the user drives the form instead.
    if (!headless) return Finish(session, options, headless);

    session.Script().RunText(DemoWalkThroughScript(), "walkthrough.lua");
    std::printf("event log:\n");
    for (const std::string& line : session.EventLog())
        std::printf("  %s\n", line.c_str());
    // A copy, because the options are const and only the picture's name gets a default.
    RunOptions out = options;
    if (out.png.empty()) out.png = "tavelo-demo.png";
    return Finish(session, out, headless);
}

int DesignCommand(const fs::path& form, bool trace) {
    // A file that is there must read as a form before any window comes up; one that is not
    // there yet is made by the first save.
    std::error_code ec;
    // The record read is thrown away; only whether it parses matters here. DesignerWindow is given
    // the path again below.
    if (fs::exists(form, ec) && !Opening(form, [&] { persist::ReadFormFile(form); }))
        return ExitUsage;
    auto library = LoadRegisteredLibrary();
    if (!library) return ExitUsage;
    // True means that the headless system was started, either for lack of a display or because the
    // window backend failed. The designer is of no use without a window, so both end here.
    if (StartWindows(ChooseHeadless(false))) {
        Error("design needs a display to show its window");
        return ExitUsage;
    }
    // Declared outside the lambda so that the designer outlives the Opening call that guards its
    // construction.
    std::unique_ptr<DesignerWindow> designer;
    if (!Opening(form, [&] {
            designer = std::make_unique<DesignerWindow>(
                form, DesignerOptions{false, &library->TypeLibrary()});
        }))
        return ExitUsage;
    designer->Show();
    if (trace) {
        for (const std::string& progId : designer->ToolboxClasses()) {
            const auto p = designer->ToolButtonPoint(progId);
            std::printf("toolbox %s %d %d\n", progId.c_str(), static_cast<int>(p.x),
                        static_cast<int>(p.y));
        }
        const auto origin = designer->FormPoint(0, 0);
        std::printf("form %d %d\n", static_cast<int>(origin.x), static_cast<int>(origin.y));
        // Output to a pipe is buffered in blocks. Without the flush, a program reading it would
        // not see the positions while the window is open.
        std::fflush(stdout);
        // Set after the positions are printed, so status lines always follow them in the output.
        designer->OnStatus = [](const std::string& text) {
            std::printf("status %s\n", text.c_str());
            std::fflush(stdout);
        };
    }
    designer->RunUntilClosed();
    return ExitOk;
}

} // namespace tavelo::host
