#pragma once
// The host's command line:
//   tavelo-host register [LIB] | unregister [LIB] | typelib [LIB] [--markdown]
//   tavelo-host run FORM [--script S.lua] [--headless] [--png OUT] [--trace-events]
//   tavelo-host test SCRIPT.lua...
//   tavelo-host demo [--headless] [--script S.lua] [--png OUT] [--trace-events]
//   tavelo-host design FORM [--trace]
// Exit codes: 0 success, 1 a script or a check failed, 2 a usage or file error.
#include <string>
#include <vector>

namespace tavelo::host {

inline constexpr int ExitOk = 0, ExitFailed = 1, ExitUsage = 2;

int RunCommandLine(const std::vector<std::string>& args);
std::string UsageText();

} // namespace tavelo::host
