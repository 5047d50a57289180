#pragma once
// Form files: the container's store of forms, as human-readable JSON. A file holds a format
// version, the form's own attributes and, per control in the order written, its
// programmatic identifier, name, control-array index, extender properties and property bag
// with typed values:
//
//   { "format": "tavelo-form", "version": 1,
//     "form": { "name": "Form1", "caption": "Form1", "width": 4800, "height": 3600 },
//     "controls": [ { "progId": "Tavelo.DateBox", "name": "DateBox1",
//                     "extender": { "Left": 120, "Top": 120, "Width": 1800, "Height": 315,
//                                   "Visible": true, "TabIndex": 0, "TabStop": true },
//                     "properties": [ { "name": "Value", "type": "Date", "value": 38051.5 },
//                                     { "name": "Font", "type": "Font", "value": { "name":
//                                       "Arial", "size": 9.75, "bold": true, … } },
//                                     { "name": "Picture", "type": "Picture",
//                                       "value": { "format": "bmp", "data": "<base64>" } } ] } ] }
//
// Value types: Empty, Null, Boolean, Integer, Long, Single, Double, Date, String, Error,
// Font, Picture, Nothing. Doubles and dates are written so that they read back bit for bit
// (non-finite doubles as the strings "NaN", "Infinity", "-Infinity"); pictures are the
// base64 of their BMP or ICO bytes. Reading is all or nothing: a malformed, truncated or
// wrongly typed file raises FormFileError with the line and column (1-based) of the fault
// and returns no partial form. Saving writes a temporary file beside the target and renames
// it over the target, so a crash while saving leaves the old form intact.
#include "platform/persist/PropertyBag.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::platform::persist {

inline constexpr int FormFileVersion = 1;

class FormFileError : public std::runtime_error {
  public:
    // line and column 0 when the fault has no position (a file that cannot be opened).
    FormFileError(std::string message, std::size_t line, std::size_t column);
    std::size_t Line() const noexcept { return line_; }
    std::size_t Column() const noexcept { return column_; }
    const std::string& Reason() const noexcept { return reason_; }

  private:
    std::string reason_;
    std::size_t line_, column_;
};

// The container's placement of a control (its extender properties), in twips.
struct ExtenderRecord {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    std::int32_t tabIndex = 0;
    bool tabStop = true;
    friend bool operator==(const ExtenderRecord&, const ExtenderRecord&) = default;
};

struct ControlRecord {
    std::string progId;
    std::string name;
    std::optional<std::int32_t> index; // element of a control array
    ExtenderRecord extender;
    PropertyBag properties;
    friend bool operator==(const ControlRecord&, const ControlRecord&) = default;
};

struct FormRecord {
    std::string name = "Form1";
    std::string caption;
    std::int32_t width = 4800, height = 3600; // twips
    std::vector<ControlRecord> controls;
    friend bool operator==(const FormRecord&, const FormRecord&) = default;
};

// Text <-> form.
FormRecord ParseForm(std::string_view text);
std::string SerializeForm(const FormRecord& form);

// Files. ReadFormFile raises FormFileError (also when the file cannot be opened: line 0);
// WriteFormFile raises FormFileError when the directory cannot be written, leaving any
// existing file as it was.
FormRecord ReadFormFile(const std::filesystem::path& path);
void WriteFormFile(const std::filesystem::path& path, const FormRecord& form);

// Base64 (standard alphabet, padded), for the picture data.
std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
// nullopt when the text is not valid padded base64.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

} // namespace tavelo::platform::persist
