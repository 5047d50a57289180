#pragma once
// The host's commands, one function each, called by the command line once it has read the
// arguments. Each returns the process's exit code (see CommandLine.h) and reports its own
// errors on stderr, naming the file (and line, where there is one).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavelo::host {

struct RunOptions {
    std::filesystem::path form;   // run only
    std::filesystem::path script; // empty: none
    std::filesystem::path png;    // empty: none (demo headless: tavelo-demo.png)
    bool headless = false;
    bool traceEvents = false;
};

int RegisterCommand(const std::optional<std::filesystem::path>& library, bool unregister);
int TypeLibCommand(const std::optional<std::filesystem::path>& library, bool markdown);
int RunFormCommand(const RunOptions& options);
int TestCommand(const std::vector<std::filesystem::path>& scripts);
int DemoCommand(const RunOptions& options);
// The form designer on FORM (a new form when the file does not exist yet). trace: prints
// where the toolbox buttons and the form lie on the screen, then every status line.
int DesignCommand(const std::filesystem::path& form, bool trace);

// True when no real window is to be shown: asked for, or no display (or no window backend).
bool ChooseHeadless(bool asked);

} // namespace tavelo::host
