/*
 * Turns the argument list into one command call and its exit code. RunCommandLine picks a branch
 * by args[0], the command word itself, and each branch reads the rest into locals or a RunOptions
 * before it calls its command. The first problem found goes to Usage, which ends the branch, so a
 * command starts only after its whole line has been read. Whether the named files exist or load is
 * left to the commands.
 */
#include "host/CommandLine.h"

#include "host/Commands.h"

#include <cstdio>
#include <optional>

namespace tavelo::host {

namespace fs = std::filesystem;

std::string UsageText() {
    return "usage: tavelo-host COMMAND [ARGS]\n"
           "  register [LIB]       register the control library (default: the built one)\n"
           "  unregister [LIB]     remove its registration\n"
           "  typelib [LIB] [--markdown]\n"
           "                       print its type library (IDL-like text, or Markdown)\n"
           "  run FORM [--script S.lua] [--headless] [--png OUT] [--trace-events]\n"
           "                       show a form file, run a script against it (the PNG:\n"
           "                       headless after the script, in a window the first frame)\n"
           "  test SCRIPT.lua...   run form test scripts headless; one line per check\n"
           "  demo [--headless] [--script S.lua] [--png OUT] [--trace-events]\n"
           "                       the demo form (a script runs after its own handlers);\n"
           "                       with no display it runs a walk-through\n"
           "  design FORM [--trace] the form designer on FORM (made by the first save when\n"
           "                       it does not exist); --trace prints where the toolbox and\n"
           "                       the form lie on the screen and every status line\n"
           "exit codes: 0 ok, 1 a script or check failed, 2 usage or file error\n"
           "environment: TAVELO_REGISTRY (registry file), TAVELO_LIBRARY (library path)\n";
}

namespace {

int Usage(const std::string& problem) {
    // The problem comes first and the full usage after it, on stderr, so stdout holds nothing but
    // a command's own output. The help command prints the same text on stdout and succeeds.
    std::fprintf(stderr, "tavelo-host: %s\n%s", problem.c_str(), UsageText().c_str());
    return ExitUsage;
}

// Options shared by run and demo; the first non-option argument goes to `positional`.
std::optional<std::string> ReadRunOptions(const std::vector<std::string>& args, RunOptions& o,
                                          std::vector<std::string>& positional) {
    // Index 0 is the command word, so options start at 1.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as an option or a file. With "--png out.png" at 1 and 2, i ends the turn at 2. The
        // next argument is taken as it stands, even one that begins with "--".
        auto value = [&](fs::path& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // The known names are tested before the "--" prefix, which refuses whatever is left. A
        // single dash does not count as an option here: "-x" becomes a positional argument.
        if (a == "--headless")
            o.headless = true;
        else if (a == "--trace-events")
            o.traceEvents = true;
        else if (a == "--png") {
            if (!value(o.png)) return "--png needs a file name";
        } else if (a == "--script") {
            if (!value(o.script)) return "--script needs a file name";
        } else if (a.rfind("--", 0) == 0)
            return "unknown option " + a;
        else
            positional.push_back(a);
    }
    // No value means success; a string is the problem to show.
    return std::nullopt;
}

} // namespace

int RunCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("no command");
    const std::string& command = args[0];
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(UsageText().c_str(), stdout);
        return ExitOk;
    }
    if (command == "register" || command == "unregister" || command == "typelib") {
        // Stays empty when no library is named, which leaves the choice of the default to the
        // command.
        std::optional<fs::path> library;
        bool markdown = false;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // The flag belongs to typelib alone; after register or unregister it falls through to
            // the unknown option error.
            if (command == "typelib" && args[i] == "--markdown")
                markdown = true;
            else if (args[i].rfind("--", 0) == 0)
                return Usage("unknown option " + args[i]);
            else if (library)
                return Usage(command + " takes one library");
            else
                library = args[i];
        }
        if (command == "typelib") return TypeLibCommand(library, markdown);
        return RegisterCommand(library, command == "unregister");
    }
    if (command == "run" || command == "demo") {
        RunOptions options;
        std::vector<std::string> positional;
        if (auto problem = ReadRunOptions(args, options, positional)) return Usage(*problem);
        if (command == "demo") {
            // The shared reader accepts positional arguments for both commands, so their number is
            // checked here: none for demo, exactly one for run.
            if (!positional.empty()) return Usage("demo takes no file");
            return DemoCommand(options);
        }
        if (positional.size() != 1) return Usage("run takes one form file");
        options.form = positional[0];
        return RunFormCommand(options);
    }
    if (command == "design") {
        std::optional<fs::path> form;
        bool trace = false;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--trace")
                trace = true;
            else if (args[i].rfind("--", 0) == 0)
                return Usage("unknown option " + args[i]);
            else if (form)
                return Usage("design takes one form file");
            else
                form = args[i];
        }
        // Unlike the library commands, design has no default to fall back on.
        if (!form) return Usage("design needs a form file");
        return DesignCommand(*form, trace);
    }
    if (command == "test") {
        if (args.size() < 2) return Usage("test needs at least one script");
        std::vector<fs::path> scripts;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // One bad option refuses the whole list, before the first script has run.
            if (args[i].rfind("--", 0) == 0) return Usage("unknown option " + args[i]);
            scripts.emplace_back(args[i]);
        }
        return TestCommand(scripts);
    }
    return Usage("unknown command " + command);
}

} // namespace tavelo::host
