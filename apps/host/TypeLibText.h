#pragma once
// What `tavelo-host typelib` prints. The plain form is the library's IDL-like dump. The
// Markdown form (--markdown) is for documentation and keeps this shape, so tools may rely on it:
//
//   # <Library> <major.minor>            the library's help string below, then its LIBID
//   ## Enumerations
//   ### <enum>                            | Name | Value |  (one row per member)
//   ## <Class>                            one section per creatable class, in library order
//   CLSID, "Control" or "Object", default interface, event interface
//   ### Properties                        | Name | Type | Access | DISPID | Description |
//   ### Methods                           | Name | Parameters | Returns | DISPID | Description |
//   ### Events                            | Name | Parameters | DISPID | Description |
//
// Access is "get", "let", "set" joined by "/"; DISPIDs are 0x-prefixed hex; parameters are
// "ByRef Name As Type" or "Name As Type" (optional ones in brackets), joined by ", "; a
// section without rows is left out. Pipes inside cells are escaped as "\|".
#include "platform/com/TypeInfo.h"

#include <string>

namespace tavelo::host {

std::string TypeLibraryMarkdown(const platform::com::TypeLibrary& library);

} // namespace tavelo::host
