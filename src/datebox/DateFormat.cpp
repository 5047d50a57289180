/*
 * Splits a date pattern into the ordered field and literal records a date box is laid out from.
 * ParseFormat lower-cases the pattern, expands the named formats by text replacement, cuts the
 * result wherever the character changes, and passes each token to AddToken, which classifies it.
 * The one thing carried from token to token is the part of the last non-literal field, which
 * decides whether "m" means month or minute. ParseFormatChecked adds the size limit on top.
 */
#include "datebox/DateFormat.h"

#include "platform/automation/RuntimeError.h"

namespace tavelo::datebox {

namespace {

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    // An empty `from` would match at every position without moving on, so the loop would never
    // end.
    if (from.empty()) return;
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = s.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(s, pos, hit - pos);
        out.append(to);
        // The search goes on behind the hit in the old text, so inserted text is not searched
        // again.
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    s = std::move(out);
}

// Lower case for ASCII letters only: bytes of multi-byte characters stay untouched, so a
// UTF-8 literal survives intact.
std::string ToLower(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The length of the UTF-8 character starting at s[i] (1 for a stray byte), so that a
// multi-byte literal is one character of the pattern, never split into broken bytes.
std::size_t CharLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t n = 1;
    if (lead >= 0xF0)
        n = 4;
    else if (lead >= 0xE0)
        n = 3;
    else if (lead >= 0xC0)
        n = 2;
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// Parks "&&" as the marker first, so that dropping the single "&" signs cannot take it too: "&d"
// becomes "d", while "&&d" becomes "&d".
std::string Unescape(std::string_view token) {
    std::string s(token);
    ReplaceAll(s, "&&", FormatMarker);
    ReplaceAll(s, "&", "");
    ReplaceAll(s, FormatMarker, "&");
    return s;
}

std::int32_t LastFieldPart(const std::vector<FieldInfo>& fields) {
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (!it->IsLiteral) return it->Part;
    return -1;
}

// Appends the record of one token; `prev` is the part of the last field before it.
void AddToken(std::vector<FieldInfo>& fields, std::string_view token, std::int32_t prev) {
    FieldInfo& r = fields.emplace_back();
    r.Format = std::string(token);

    // A named field keeps the token as its format and stays non-editable with Digits at -1; a
    // numeric one gets a fixed-width format, so "d" and "dd" give the same record.
    auto named = [&](std::int32_t part, std::int32_t step) {
        r.Part = part;
        r.Step = step;
    };
    auto numeric = [&](std::string_view format, std::int32_t part, std::int32_t digits) {
        r.Format = std::string(format);
        r.Editable = true;
        r.Part = part;
        r.Digits = digits;
    };

    // An "m" whose last preceding field is the hour means minutes, literals between them being
    // ignored: in "hh:mm mm" the first is Minute, the second follows Minute and so is Month. A run
    // of unlisted length, such as "yyy", falls through to literal text.
    if (token == "ddd" || token == "dddd")
        named(Day, 1);
    else if (token == "d" || token == "dd")
        numeric("dd", Day, 2);
    else if (token == "w")
        named(Day, 1);
    else if (token == "ww")
        named(Day, 7);
    else if (token == "mmm" || token == "mmmm")
        named(Month, 1);
    else if ((token == "m" || token == "mm") && prev == Hour)
        numeric("nn", Minute, 2);
    else if (token == "m" || token == "mm")
        numeric("mm", Month, 2);
    else if (token == "q")
        named(Month, 3);
    else if (token == "y")
        named(Year, 1);
    else if (token == "yy" || token == "yyyy")
        numeric("yyyy", Year, 4);
    else if (token == "h" || token == "hh")
        numeric("hh", Hour, 2);
    else if (token == "n" || token == "nn")
        numeric("nn", Minute, 2);
    else if (token == "s" || token == "ss")
        numeric("ss", Second, 2);
    else {
        r.IsLiteral = true;
        r.Format = Unescape(token);
    }
}

} // namespace

void AddFormatToken(std::vector<FieldInfo>& fields, std::string_view token) {
    AddToken(fields, token, LastFieldPart(fields));
}

std::vector<FieldInfo> ParseFormat(std::string_view pattern) {
    std::string s = ToLower(pattern);

    ReplaceAll(s, "&c", FormatMarker);
    ReplaceAll(s, "c", "ddddd ttttt");
    ReplaceAll(s, FormatMarker, "&c");

    // Six d's are replaced before five, or "ddddd" would match inside "dddddd" and leave a stray
    // "d". The "c" step has to come earlier because it yields "ddddd ttttt", which ends up here
    // and below as "d/m/yy h:nn:ss".
    ReplaceAll(s, "&d", FormatMarker);
    ReplaceAll(s, "dddddd", "dd mmmm, yyyy");
    ReplaceAll(s, "ddddd", "d/m/yy");
    ReplaceAll(s, FormatMarker, "&d");

    ReplaceAll(s, "&t", FormatMarker);
    ReplaceAll(s, "ttttt", "h:nn:ss");
    ReplaceAll(s, FormatMarker, "&t");

    std::vector<FieldInfo> fields;
    std::int32_t lastPart = -1; // kept as we go: a search per token would be quadratic
    auto add = [&](std::string_view token) {
        AddToken(fields, token, lastPart);
        if (!fields.back().IsLiteral) lastPart = fields.back().Part;
    };
    std::string token;
    std::string_view previous; // the previous character; empty before the first
    const std::string_view view(s);
    for (std::size_t i = 0; i < view.size();) {
        const std::size_t n = CharLength(view, i);
        const std::string_view ch = view.substr(i, n);
        // The character after "&" does not start a new token, so "&d" reaches AddToken whole and
        // becomes a literal.
        if (!previous.empty() && previous != ch && previous != "&") {
            add(token);
            token.clear();
        }
        token.append(ch);
        previous = ch;
        i += n;
    }
    // No change of character ends the last token, so it is added here; an empty pattern gives one
    // literal with empty text.
    add(token);
    return fields;
}

std::vector<FieldInfo> ParseFormatChecked(std::string_view pattern) {
    // The full list is built before it is counted: 256 records pass, 257 raise the error.
    std::vector<FieldInfo> fields = ParseFormat(pattern);
    if (fields.size() > MaxFormatFields)
        platform::automation::Raise(platform::automation::ErrorNumber::InvalidPropertyValue,
                                    "the date pattern makes " + std::to_string(fields.size()) +
                                        " fields, more than " + std::to_string(MaxFormatFields));
    return fields;
}

} // namespace tavelo::datebox
