// tavelo-host: registers and loads the control library, shows forms in real windows or
// headless, and runs Lua scripts against their controls.
#include "host/CommandLine.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    try {
        return tavelo::host::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavelo-host: %s\n", e.what());
        return tavelo::host::ExitUsage;
    }
}
