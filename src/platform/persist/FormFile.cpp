/*
 * Turns a form with its controls and typed property values into indented JSON text and back, and
 * reads and writes that text on disk. Writing goes from the record to an ordered JSON document to
 * text. Reading takes two passes: TreeBuilder turns parser events into Nodes that remember their
 * byte offsets, then Decoder walks the Nodes, checks names, types and ranges, and fills the
 * records. The offsets let a refusal name its line and column. ParseForm joins the passes through
 * one shared read counter. The writer's member names and type tags are repeated by hand in
 * Decoder, so both sides must change together.
 */
#include "platform/persist/FormFile.h"

#include "platform/automation/RuntimeError.h"
#include "platform/com/StdObjects.h"
#include "platform/files/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>

namespace tavelo::platform::persist {

namespace fs = std::filesystem;
using automation::Date;
using automation::VarType;
using nlohmann::ordered_json;

FormFileError::FormFileError(std::string message, std::size_t line, std::size_t column)
    : std::runtime_error(line ? "form file, line " + std::to_string(line) + ", column " +
                                    std::to_string(column) + ": " + message
                              : "form file: " + message),
      reason_(std::move(message)), line_(line), column_(column) {}

// ---- base64 ----

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Gives the 6-bit value of a base64 character, or -1 for anything else, including '=', blanks and
// line breaks. Padding is therefore handled by Base64Decode before it calls this.
int Sextet(char c) noexcept {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

std::string Base64Encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Each started group of three bytes becomes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Up to three bytes are packed into 24 bits, the first one highest, with missing bytes
        // left as zero. The single byte 0x4D gives 0x4D0000, whose sextets are 19 and 16, so the
        // result is "TQ==".
        std::uint32_t n = std::uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size()) n |= std::uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        // The third character carries bits of the second byte and the fourth those of the third,
        // so each becomes '=' when its byte does not exist.
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// Strict decoding: the length must be a multiple of four and line breaks are refused. Empty text
// gives an empty vector, not nullopt, so callers can tell "no bytes" from "malformed".
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int s[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + static_cast<std::size_t>(k)];
            // '=' counts as padding only in the last two places of the last group. Elsewhere it
            // falls through to Sextet, which rejects it.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                s[k] = 0;
                ++pad;
                continue;
            }
            if (pad) return std::nullopt; // data after padding
            s[k] = Sextet(c);
            if (s[k] < 0) return std::nullopt;
        }
        std::uint32_t n = (std::uint32_t(s[0]) << 18) | (std::uint32_t(s[1]) << 12) |
                          (std::uint32_t(s[2]) << 6) | std::uint32_t(s[3]);
        // One byte comes out per group, plus one for each of the last two places that is not
        // padding. "TQ==" has sextets 19, 16, 0, 0, so n is 0x4D0000 and pad is 2: only 0x4D is
        // stored.
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

// ---- writing ----

namespace {

// Written as the "format" member and compared by Decoder::Form, which refuses a document carrying
// any other text there.
constexpr const char* kFormat = "tavelo-form";

// JSON has no literal for NaN or the infinities, and the library would write them as null. They go
// out as three fixed strings instead, which Decoder::Number turns back into numbers.
ordered_json NumberJson(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    return d;
}

ordered_json FontJson(const gdi::StdFont& f) {
    return ordered_json{{"name", f.Name()},           {"size", f.Size()},
                        {"bold", f.Bold()},           {"italic", f.Italic()},
                        {"underline", f.Underline()}, {"strikethrough", f.Strikethrough()},
                        {"weight", f.Weight()},       {"charset", f.Charset()}};
}

// A picture without content gets no "data" member at all; Decoder::Picture refuses one beside the
// format "none".
ordered_json PictureJson(const gdi::StdPicture& p) {
    if (p.Type() == gdi::PICTYPE_NONE) return ordered_json{{"format", "none"}};
    return ordered_json{{"format", p.Type() == gdi::PICTYPE_ICON ? "ico" : "bmp"},
                        {"data", Base64Encode(p.SaveToBytes())}};
}

// Stores the variant's type next to its value, because JSON alone cannot tell an Integer from a
// Long or a Date from a Double. There is no default case: a new VarType needs a case here and a
// matching tag in Decoder::Property, which requires "type".
ordered_json PropertyJson(const std::string& name, const Variant& v) {
    ordered_json p = ordered_json::object();
    p["name"] = name;
    switch (v.Type()) {
    case VarType::Empty:
        p["type"] = "Empty";
        break;
    case VarType::Null:
        p["type"] = "Null";
        break;
    case VarType::Boolean:
        p["type"] = "Boolean";
        p["value"] = *v.Get<bool>();
        break;
    case VarType::Integer:
        p["type"] = "Integer";
        p["value"] = *v.Get<std::int16_t>();
        break;
    case VarType::Long:
        p["type"] = "Long";
        p["value"] = *v.Get<std::int32_t>();
        break;
    case VarType::Single:
        p["type"] = "Single";
        // Widening a float to double is exact, so the cast back to float on reading restores the
        // same value.
        p["value"] = NumberJson(*v.Get<float>());
        break;
    case VarType::Double:
        p["type"] = "Double";
        p["value"] = NumberJson(*v.Get<double>());
        break;
    case VarType::Date:
        p["type"] = "Date";
        p["value"] = NumberJson(v.Get<Date>()->value());
        break;
    case VarType::String:
        p["type"] = "String";
        p["value"] = *v.Get<std::string>();
        break;
    case VarType::Error:
        p["type"] = "Error";
        p["value"] = v.Get<automation::ErrorValue>()->code;
        break;
    case VarType::Object: {
        const auto& object = *v.Get<automation::ObjectPtr>();
        // A null object pointer is a value of its own, "Nothing", and must be handled before the
        // attempts to unwrap a font or a picture. An object that is neither stops the whole save
        // with an error naming the property, rather than being dropped silently.
        if (!object) {
            p["type"] = "Nothing";
        } else if (auto font = com::ObjectAdapter<gdi::StdFont>::Unwrap(object)) {
            p["type"] = "Font";
            p["value"] = FontJson(*font);
        } else if (auto picture = com::ObjectAdapter<gdi::StdPicture>::Unwrap(object)) {
            p["type"] = "Picture";
            p["value"] = PictureJson(*picture);
        } else {
            throw FormFileError("property \"" + name + "\" holds an object that cannot be stored",
                                0, 0);
        }
        break;
    }
    }
    return p;
}

} // namespace

// Builds the whole document in memory and returns it as text ending in a newline. The ordered JSON
// type keeps members in the order they are added here; the library's default type would sort them
// by name.
std::string SerializeForm(const FormRecord& form) {
    ordered_json doc = ordered_json::object();
    doc["format"] = kFormat;
    doc["version"] = FormFileVersion;
    doc["form"] = ordered_json{{"name", form.name},
                               {"caption", form.caption},
                               {"width", form.width},
                               {"height", form.height}};
    ordered_json controls = ordered_json::array();
    for (const auto& c : form.controls) {
        ordered_json j = ordered_json::object();
        j["progId"] = c.progId;
        j["name"] = c.name;
        // Only an element of a control array has an index. Leaving the member out is what marks a
        // plain control, since index 0 is a valid element.
        if (c.index) j["index"] = *c.index;
        const auto& e = c.extender;
        j["extender"] =
            ordered_json{{"Left", e.left},      {"Top", e.top},         {"Width", e.width},
                         {"Height", e.height},  {"Visible", e.visible}, {"TabIndex", e.tabIndex},
                         {"TabStop", e.tabStop}};
        ordered_json props = ordered_json::array();
        for (const auto& entry : c.properties.Entries())
            props.push_back(PropertyJson(entry.name, entry.value));
        j["properties"] = std::move(props);
        controls.push_back(std::move(j));
    }
    doc["controls"] = std::move(controls);
    try {
        // The text encoding is checked here, in dump, not when the strings are put into the
        // document, so this is the call that has to sit inside the try.
        return doc.dump(2) + "\n";
    } catch (const nlohmann::json::exception&) {
        // Texts are stored as UTF-8; a name or value that is not cannot be written faithfully.
        throw FormFileError("a text of the form is not valid UTF-8", 0, 0);
    }
}

// ---- reading ----

namespace {

// A parsed JSON value with the byte offset where it starts, for error positions.
struct Node {
    // Selects which of the fields below is meaningful. Int and UInt are separate because the
    // parser reports negative whole numbers as signed and the others as unsigned.
    enum Kind { Null, Bool, Int, UInt, Float, String, Object, Array } kind = Null;
    bool b = false;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    std::string s;
    // keys, keyOffset and children run in parallel for an object: children[k] is the value of
    // keys[k]. TreeBuilder adds the name first and the value once it is complete.
    std::vector<std::string> keys;      // Object: member names, in order
    std::vector<std::size_t> keyOffset; // Object: where each name starts
    std::vector<Node> children;         // Object members / Array items
    std::size_t offset = 0;
};

// The format itself needs six levels: document, control list, control, property list, property,
// and a font or picture value. The limit also bounds the recursion when a tree of Nodes is
// destroyed.
constexpr std::size_t kMaxDepth = 32;

// Builds Nodes from the parser's events. The parser reads through a counting iterator, so
// `consumed` is how far it has read; a value starts at the first character after the
// previous token that is not blank, ':' or ','.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
  public:
    // Holds a view of the text and a reference to the caller's counter; both must outlive the
    // builder, and the counter must be the one the iterators advance.
    TreeBuilder(std::string_view text, const std::size_t& consumed)
        : text_(text), consumed_(consumed) {}

    bool null() override { return Scalar(Node{}); }
    bool boolean(bool v) override {
        Node n;
        n.kind = Node::Bool;
        n.b = v;
        return Scalar(std::move(n));
    }
    bool number_integer(number_integer_t v) override {
        Node n;
        n.kind = Node::Int;
        n.i = v;
        return Scalar(std::move(n));
    }
    bool number_unsigned(number_unsigned_t v) override {
        Node n;
        n.kind = Node::UInt;
        n.u = v;
        return Scalar(std::move(n));
    }
    bool number_float(number_float_t v, const string_t&) override {
        Node n;
        n.kind = Node::Float;
        n.d = v;
        return Scalar(std::move(n));
    }
    // The parser lets its handler take over the string, so the text is moved rather than copied.
    bool string(string_t& v) override {
        Node n;
        n.kind = Node::String;
        n.s = std::move(v);
        return Scalar(std::move(n));
    }
    bool binary(binary_t&) override { return Fail("binary values are not allowed"); }
    bool start_object(std::size_t) override { return Open(Node::Object); }
    bool start_array(std::size_t) override { return Open(Node::Array); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    // The parser reports a name only inside an object, so stack_ has a top here. The position is
    // taken before last_ moves on, or it would point behind the name.
    bool key(string_t& k) override {
        std::size_t start = ValueStart();
        stack_.back().keys.push_back(std::move(k));
        stack_.back().keyOffset.push_back(start);
        last_ = consumed_;
        return true;
    }
    // Called by the parser on a syntax error; returning false ends the parse.
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        std::string what = ex.what();
        // Keep the parser's reason, drop its own prefix and position.
        if (auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
        // The parser counts the characters read so far, so the last one read sits at position - 1.
        // The test for 0 keeps the unsigned subtraction from wrapping round.
        errorOffset_ = position > 0 ? position - 1 : 0;
        error_ = what;
        return false;
    }

    // Set when the outermost value is complete. It can be set even though the parse fails later,
    // for instance on text following that value.
    std::optional<Node> root;
    const std::string& Error() const noexcept { return error_; }
    std::size_t ErrorOffset() const noexcept { return errorOffset_; }

  private:
    // Finds where the current token starts by skipping separators from last_. The parser has to
    // read one character past a number to see its end, so last_ may lie just behind a ',', ']' or
    // '}'; that does no harm, as none of these starts a value. In {"a": 5} the scan for the value
    // begins behind the closing quote and skips the colon and the blank.
    std::size_t ValueStart() const noexcept {
        std::size_t p = std::min(last_, text_.size());
        while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t' || text_[p] == '\n' ||
                                    text_[p] == '\r' || text_[p] == ':' || text_[p] == ','))
            ++p;
        return p;
    }
    bool Scalar(Node n) {
        n.offset = ValueStart();
        // Moves on only after ValueStart has used the old last_. In the other order the offset
        // would point behind the value.
        last_ = consumed_;
        return Place(std::move(n));
    }
    // Hands a finished value to the innermost open container, or makes it the root when none is
    // open.
    bool Place(Node n) {
        if (stack_.empty()) {
            root = std::move(n);
            return true;
        }
        stack_.back().children.push_back(std::move(n));
        return true;
    }
    // Starts a container on the stack. It reaches its parent only in Close, when its children are
    // complete. With 32 containers already open, the next one is refused at its opening bracket.
    bool Open(Node::Kind kind) {
        Node n;
        n.kind = kind;
        n.offset = ValueStart();
        last_ = consumed_;
        if (stack_.size() >= kMaxDepth) {
            errorOffset_ = n.offset;
            error_ = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        stack_.push_back(std::move(n));
        return true;
    }
    // The node is taken off the stack before Place runs, so that the top is then its parent and
    // not the container itself.
    bool Close() {
        last_ = consumed_;
        Node n = std::move(stack_.back());
        stack_.pop_back();
        return Place(std::move(n));
    }
    bool Fail(std::string why) {
        errorOffset_ = ValueStart();
        error_ = std::move(why);
        return false;
    }

    std::string_view text_;
    const std::size_t& consumed_;
    // Offset just behind what had been read when the previous token was handled; the search for
    // the next token starts here.
    std::size_t last_ = 0;
    // The containers still open, outermost first.
    std::vector<Node> stack_;
    std::string error_;
    std::size_t errorOffset_ = 0;
};

// An input iterator over the text that counts what the parser has read.
struct CountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    const char* base = nullptr;
    // Points to the counter in ParseForm. The parser copies and moves iterators freely, and
    // through this pointer all the copies update the same count.
    std::size_t* consumed = nullptr;

    reference operator*() const { return *p; }
    CountingIterator& operator++() {
        // The count is the distance from base rather than a running sum, so it depends only on
        // where this iterator stands.
        ++p;
        *consumed = static_cast<std::size_t>(p - base);
        return *this;
    }
    CountingIterator operator++(int) {
        auto copy = *this;
        ++*this;
        return copy;
    }
    // Only the position is compared, which is enough because both ends run over the same text.
    friend bool operator==(const CountingIterator& a, const CountingIterator& b) {
        return a.p == b.p;
    }
};

// Checks the Node tree and converts it into records. It stops at the first problem by throwing
// through Fail, so no partly filled record is returned.
class Decoder {
  public:
    explicit Decoder(std::string_view text) : text_(text) {}

    [[noreturn]] void Fail(std::size_t offset, const std::string& why) const {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw FormFileError(why, line, column);
    }

    // The members of an object, each checked against the names it may have.
    struct Members {
        // Borrowed, like the pointers and references that Find and Require return: they point into
        // the Node tree, which ParseForm keeps alive until the record is built.
        const Node* object;
        const Decoder* d;
        const Node* Find(std::string_view name) const {
            for (std::size_t k = 0; k < object->keys.size(); ++k)
                if (object->keys[k] == name) return &object->children[k];
            return nullptr;
        }
        // A missing member has no position of its own, so the error points at the start of the
        // object that lacks it.
        const Node& Require(std::string_view name) const {
            if (const Node* n = Find(name)) return *n;
            d->Fail(object->offset, "missing member \"" + std::string(name) + "\"");
        }
    };
    // Refuses unknown and repeated names before any value is looked at, so a misspelled optional
    // member is reported rather than quietly replaced by its default. Names are case-sensitive:
    // "left" is not "Left". A new member must be added to the caller's list as well as read.
    Members Object(const Node& n, std::string_view what,
                   std::initializer_list<std::string_view> allowed) const {
        if (n.kind != Node::Object) Fail(n.offset, std::string(what) + " must be an object");
        std::set<std::string_view> seen;
        for (std::size_t k = 0; k < n.keys.size(); ++k) {
            const std::string& key = n.keys[k];
            bool known = false;
            for (auto a : allowed)
                known = known || a == key;
            if (!known)
                Fail(n.keyOffset[k], "unknown member \"" + key + "\" in " + std::string(what));
            // Find returns the first match, so without this test a second value under the same
            // name would be ignored unnoticed.
            if (!seen.insert(key).second)
                Fail(n.keyOffset[k], "member \"" + key + "\" given twice");
        }
        return Members{&n, this};
    }

    const std::string& String(const Node& n, std::string_view what) const {
        if (n.kind != Node::String) Fail(n.offset, std::string(what) + " must be text");
        return n.s;
    }
    bool Bool(const Node& n, std::string_view what) const {
        if (n.kind != Node::Bool) Fail(n.offset, std::string(what) + " must be true or false");
        return n.b;
    }
    // Accepts whole numbers from lo to hi, both included; hi must not be negative, because it is
    // cast to unsigned below. For an Integer property with hi 32767, 40000 arrives as UInt and is
    // out of range. 5.0 arrives as Float and is refused as not whole, and so is a number too large
    // for 64 bits.
    std::int64_t Integer(const Node& n, std::string_view what, std::int64_t lo,
                         std::int64_t hi) const {
        std::int64_t v = 0;
        if (n.kind == Node::Int)
            v = n.i;
        else if (n.kind == Node::UInt && n.u <= static_cast<std::uint64_t>(hi))
            v = static_cast<std::int64_t>(n.u);
        else if (n.kind == Node::UInt)
            Fail(n.offset, std::string(what) + " is out of range");
        else
            Fail(n.offset, std::string(what) + " must be a whole number");
        if (v < lo || v > hi) Fail(n.offset, std::string(what) + " is out of range");
        return v;
    }
    // Reads what NumberJson writes, and whole numbers too, so 12 serves as well as 12.0. Any
    // string other than the three special ones falls through to the error.
    double Number(const Node& n, std::string_view what) const {
        switch (n.kind) {
        case Node::Int:
            return static_cast<double>(n.i);
        case Node::UInt:
            return static_cast<double>(n.u);
        case Node::Float:
            return n.d;
        case Node::String:
            if (n.s == "NaN") return std::numeric_limits<double>::quiet_NaN();
            if (n.s == "Infinity") return std::numeric_limits<double>::infinity();
            if (n.s == "-Infinity") return -std::numeric_limits<double>::infinity();
            [[fallthrough]];
        default:
            Fail(n.offset, std::string(what) + " must be a number");
        }
    }
    std::int32_t Int32(const Node& n, std::string_view what) const {
        return static_cast<std::int32_t>(Integer(n, what, INT32_MIN, INT32_MAX));
    }

    // Name and size are required; a style member left out keeps the value a new StdFont has.
    Variant Font(const Node& n) const {
        auto m = Object(
            n, "a font",
            {"name", "size", "bold", "italic", "underline", "strikethrough", "weight", "charset"});
        auto font = std::make_shared<gdi::StdFont>();
        const Node& name = m.Require("name");
        const Node& size = m.Require("size");
        // Turns the font's own refusal into an error with a position. The FormFileError that
        // String throws for a value of the wrong kind is not a RuntimeError, so it passes through
        // with its more exact message.
        try {
            font->setName(String(name, "the font name"));
        } catch (const automation::RuntimeError&) {
            Fail(name.offset, "invalid font name");
        }
        try {
            font->setSize(Number(size, "the font size"));
        } catch (const automation::RuntimeError&) {
            Fail(size.offset, "invalid font size");
        }
        if (auto b = m.Find("bold")) font->setBold(Bool(*b, "bold"));
        if (auto b = m.Find("italic")) font->setItalic(Bool(*b, "italic"));
        if (auto b = m.Find("underline")) font->setUnderline(Bool(*b, "underline"));
        if (auto b = m.Find("strikethrough")) font->setStrikethrough(Bool(*b, "strikethrough"));
        // The range check comes before the cast, so the value fits a short.
        if (auto w = m.Find("weight"))
            font->setWeight(static_cast<short>(Integer(*w, "the weight", 0, 1000)));
        if (auto c = m.Find("charset"))
            font->setCharset(static_cast<short>(Integer(*c, "the charset", 0, 255)));
        return com::FontVariant(std::move(font));
    }

    Variant Picture(const Node& n) const {
        auto m = Object(n, "a picture", {"format", "data"});
        const Node& formatNode = m.Require("format");
        const std::string& format = String(formatNode, "the picture format");
        if (format == "none") {
            if (m.Find("data")) Fail(n.offset, "an empty picture has no data");
            return com::PictureVariant(std::make_shared<gdi::StdPicture>());
        }
        if (format != "bmp" && format != "ico")
            Fail(formatNode.offset, "unknown picture format \"" + format + "\"");
        const Node& data = m.Require("data");
        auto bytes = Base64Decode(String(data, "the picture data"));
        if (!bytes) Fail(data.offset, "the picture data is not valid base64");
        std::shared_ptr<gdi::StdPicture> picture;
        try {
            picture = gdi::LoadPictureFromBytes(*bytes);
        } catch (const automation::RuntimeError& e) {
            Fail(data.offset, std::string("invalid picture: ") + e.what());
        }
        // The stated format is checked against what the bytes turned out to be, so an icon
        // labelled "bmp" is refused.
        if (picture->Type() != (format == "ico" ? gdi::PICTYPE_ICON : gdi::PICTYPE_BITMAP))
            Fail(data.offset, "the picture data is not a " + format);
        return com::PictureVariant(std::move(picture));
    }

    // Reads one name, type and value entry, the counterpart of PropertyJson. The type tag decides
    // how the value is checked, so the same JSON number 5 can become an Integer, a Long, a Date or
    // a Double.
    std::pair<std::string, Variant> Property(const Node& n) const {
        auto m = Object(n, "a property", {"name", "type", "value"});
        std::string name = String(m.Require("name"), "the property name");
        if (name.empty()) Fail(m.Require("name").offset, "a property needs a name");
        const Node& typeNode = m.Require("type");
        const std::string& type = String(typeNode, "the property type");
        const Node* value = m.Find("value");
        // For types that carry a value. Presence is tested only when the type asks for it, as
        // Empty, Null and Nothing are written without the member.
        auto need = [&]() -> const Node& {
            if (!value) Fail(n.offset, "property \"" + name + "\" has no value");
            return *value;
        };
        // For types without content: the value may be absent or JSON null, but anything else is an
        // error.
        auto none = [&](Variant v) {
            if (value && value->kind != Node::Null)
                Fail(value->offset, "a " + type + " value has no content");
            return v;
        };
        if (type == "Empty") return {name, none(Variant())};
        if (type == "Null") return {name, none(Variant::Null())};
        if (type == "Nothing") return {name, none(Variant(automation::ObjectPtr()))};
        if (type == "Boolean") return {name, Variant(Bool(need(), "a Boolean"))};
        if (type == "Integer")
            return {name, Variant(static_cast<std::int16_t>(
                              Integer(need(), "an Integer", INT16_MIN, INT16_MAX)))};
        if (type == "Long") return {name, Variant(Int32(need(), "a Long"))};
        if (type == "Error")
            return {name, Variant(automation::ErrorValue{Int32(need(), "an error code")})};
        if (type == "Double") return {name, Variant(Number(need(), "a Double"))};
        if (type == "Date") return {name, Variant(Date(Number(need(), "a Date")))};
        if (type == "Single") {
            double d = Number(need(), "a Single");
            // Only finite values are limited, so NaN and the infinities still pass as a Single.
            // 1e39 is refused, being above the largest float of about 3.4e38. need() has already
            // run, so value is not null in the error call.
            if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
                Fail(value->offset, "the value is out of range for a Single");
            return {name, Variant(static_cast<float>(d))};
        }
        if (type == "String") return {name, Variant(String(need(), "a String"))};
        if (type == "Font") return {name, Font(need())};
        if (type == "Picture") return {name, Picture(need())};
        Fail(typeNode.offset, "unknown property type \"" + type + "\"");
    }

    // Requires a non-empty identifier and name; index, extender and properties are optional, and
    // extender members left out keep the record's defaults.
    ControlRecord Control(const Node& n) const {
        auto m = Object(n, "a control", {"progId", "name", "index", "extender", "properties"});
        ControlRecord c;
        c.progId = String(m.Require("progId"), "the programmatic identifier");
        if (c.progId.empty())
            Fail(m.Require("progId").offset, "a control needs a programmatic identifier");
        c.name = String(m.Require("name"), "the control name");
        if (c.name.empty()) Fail(m.Require("name").offset, "a control needs a name");
        if (auto i = m.Find("index"))
            c.index = static_cast<std::int32_t>(Integer(*i, "the index", 0, 32767));
        if (auto e = m.Find("extender")) {
            auto x = Object(*e, "the extender",
                            {"Left", "Top", "Width", "Height", "Visible", "TabIndex", "TabStop"});
            if (auto v = x.Find("Left")) c.extender.left = Int32(*v, "Left");
            if (auto v = x.Find("Top")) c.extender.top = Int32(*v, "Top");
            if (auto v = x.Find("Width"))
                c.extender.width = static_cast<std::int32_t>(Integer(*v, "Width", 0, INT32_MAX));
            if (auto v = x.Find("Height"))
                c.extender.height = static_cast<std::int32_t>(Integer(*v, "Height", 0, INT32_MAX));
            if (auto v = x.Find("Visible")) c.extender.visible = Bool(*v, "Visible");
            if (auto v = x.Find("TabIndex"))
                c.extender.tabIndex = static_cast<std::int32_t>(Integer(*v, "TabIndex", 0, 32767));
            if (auto v = x.Find("TabStop")) c.extender.tabStop = Bool(*v, "TabStop");
        }
        if (auto p = m.Find("properties")) {
            if (p->kind != Node::Array) Fail(p->offset, "the properties must be a list");
            for (const Node& item : p->children) {
                auto [name, value] = Property(item);
                // Must come before Put, while a repeated name can still be told from a new one and
                // reported at its own entry.
                if (c.properties.Contains(name))
                    Fail(item.offset, "property \"" + name + "\" given twice");
                c.properties.Put(std::move(name), std::move(value));
            }
        }
        return c;
    }

    // Checks the format and version first, then reads the contents. A document without "form" or
    // "controls" is accepted and leaves those parts of the record at their defaults.
    FormRecord Form(const Node& root) const {
        auto m = Object(root, "the form file", {"format", "version", "form", "controls"});
        const Node& format = m.Require("format");
        if (String(format, "the format") != kFormat)
            Fail(format.offset, "not a form file (format \"" + format.s + "\")");
        const Node& version = m.Require("version");
        auto v = Integer(version, "the version", 1, INT32_MAX);
        // Versions from 1 up to the current one are read by the same code; a newer one is refused
        // rather than half understood.
        if (v > FormFileVersion)
            Fail(version.offset, "unsupported form file version " + std::to_string(v));
        FormRecord form;
        if (auto f = m.Find("form")) {
            auto fm = Object(*f, "the form", {"name", "caption", "width", "height"});
            if (auto x = fm.Find("name")) form.name = String(*x, "the form name");
            if (auto x = fm.Find("caption")) form.caption = String(*x, "the caption");
            if (auto x = fm.Find("width"))
                form.width = static_cast<std::int32_t>(Integer(*x, "the width", 0, INT32_MAX));
            if (auto x = fm.Find("height"))
                form.height = static_cast<std::int32_t>(Integer(*x, "the height", 0, INT32_MAX));
        }
        if (auto list = m.Find("controls")) {
            if (list->kind != Node::Array) Fail(list->offset, "the controls must be a list");
            // Pairs of lower-case name and index already used, with -1 for a control without an
            // index. Control only admits indexes from 0 to 32767, so -1 cannot clash with a real
            // one.
            std::set<std::pair<std::string, std::int32_t>> names;
            std::set<std::string> single, arrays; // names with no index, names with one
            for (const Node& item : list->children) {
                ControlRecord c = Control(item);
                std::string lower = c.name;
                // Folds only the ASCII letters, independent of the locale: "Text1" and "TEXT1" are
                // the same name, while other letters must match byte for byte.
                for (char& ch : lower)
                    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
                if (!names.insert({lower, c.index.value_or(-1)}).second)
                    Fail(item.offset, "a second control named \"" + c.name + "\"");
                (c.index ? arrays : single).insert(lower);
                // The pair test alone would let a plain "Text1" stand beside "Text1" with index 0,
                // as (text1, -1) and (text1, 0) differ. A name must be either one control or an
                // array; elements 0 and 1 of one array pass.
                if (single.count(lower) && arrays.count(lower))
                    Fail(item.offset, "\"" + c.name + "\" names a control and a control array");
                form.controls.push_back(std::move(c));
            }
        }
        return form;
    }

  private:
    std::string_view text_;
};

} // namespace

// The decoder and the builder only view the text, which has to stay alive for the whole call. The
// returned record holds its own strings.
FormRecord ParseForm(std::string_view text) {
    Decoder decoder(text);
    // Shared by the iterators, which advance it, and the builder, which reads it, so it is
    // declared before both.
    std::size_t consumed = 0;
    TreeBuilder builder(text, consumed);
    CountingIterator first{text.data(), text.data(), &consumed};
    CountingIterator last{text.data() + text.size(), text.data(), &consumed};
    // The final true makes the parser demand that nothing but blanks follows the document.
    bool ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json,
                                        true);
    // When the builder recorded no reason, the error is placed at the end of the text.
    if (!ok || !builder.root) {
        decoder.Fail(builder.Error().empty() ? text.size() : builder.ErrorOffset(),
                     builder.Error().empty() ? "the file is empty or incomplete" : builder.Error());
    }
    return decoder.Form(*builder.root);
}

FormRecord ReadFormFile(const fs::path& path) {
    // Binary mode keeps line endings unconverted, so the offsets in errors count the bytes as
    // stored.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FormFileError("cannot open " + path.string(), 0, 0);
    std::stringstream buffer;
    // With an empty file nothing is inserted, which marks buffer as failed but not in as bad; the
    // empty text then goes to ParseForm, which refuses it.
    buffer << in.rdbuf();
    if (in.bad()) throw FormFileError("cannot read " + path.string(), 0, 0);
    return ParseForm(buffer.str());
}

void WriteFormFile(const fs::path& path, const FormRecord& form) {
    const std::string text = SerializeForm(form); // fails before anything is touched
    try {
        files::ReplaceFileAtomically(path, text);
    } catch (const files::FileWriteError& e) {
        // Rethrown as FormFileError, without a position, so callers meet the same error type as
        // for a form that cannot be serialized.
        throw FormFileError(e.what(), 0, 0);
    }
}

} // namespace tavelo::platform::persist
