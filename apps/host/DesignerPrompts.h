#pragma once
// The designer's small modal questions: whether to save changes before closing, and a file
// name to save as. Each is a framed form shown modally over its owner window; Escape, the
// Cancel button or closing the prompt answers Cancel.
#include "platform/ui/Form.h"

#include <optional>
#include <string>

namespace tavelo::host {

enum class SaveAnswer { Yes, No, Cancel };

// "Save changes to NAME?" with Yes (the default button), No and Cancel.
SaveAnswer AskSaveChanges(platform::ui::Form& owner, const std::string& name);

// A file name typed into a box that starts with `current`; nullopt on Cancel or when the box
// is left empty.
std::optional<std::string> AskFileName(platform::ui::Form& owner, const std::string& current);

} // namespace tavelo::host
