/*
 * Turns one setup record, given by type number and raw bytes, into a DecodedRecord of named JSON
 * fields and readable lines. Reader walks the bytes as little-endian numbers and NUL-ended texts,
 * reading 0 or "" past the end of a short record. Decoder gathers fields and lines and shows ANSI
 * texts as UTF-8 in its code page, which a language text record replaces with that language's. The
 * shortcut, registry, INI, program, DLL call, association and caption records each store one
 * comma-separated text. SplitFieldList cuts it into 15 fields, read by position, with defaults for
 * empty ones.
 */
#include "record_decode.h"

#include <cstdio>

#include "ansi.h"
#include "languages.h"
#include "project.h"
#include "text.h"

namespace {

using json = nlohmann::ordered_json;

// Reads items of a record; past the end, numbers read 0 and texts "".
struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    // Assembles bytes low first, so the bytes 34 12 with bytes = 2 give 0x1234. Missing bytes
    // count as 0.
    uint32_t Value(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint32_t(p < end ? *p++ : 0) << 8 * i;
        return v;
    }
    // Reads up to a NUL and skips it; a text without one runs to the record's end.
    std::string Text() {
        const uint8_t* start = p;
        while (p < end && *p) ++p;
        std::string t(reinterpret_cast<const char*>(start), size_t(p - start));
        if (p < end) ++p;
        return t;
    }
};

// Hex(5, 2) gives "0x05": the '*' takes the digit count as the field width.
std::string Hex(uint32_t v, int digits) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%0*X", digits, unsigned(v));
    return buf;
}

// A colour word: the system colour it stands for, or #RRGGBB.
std::string ColorText(uint32_t value, bool systemOrder) {
    // The system-colour bits are tested before the colour bytes, so any value with one of them set
    // prints as its word.
    if (value & kSystemWindowColor) return "window";
    if (value & kSystemButtonFaceColor) return "button-face";
    // In system order red is the low byte, so 0x0000FF prints as #FF0000. The top byte is dropped.
    uint32_t rrggbb = systemOrder ? (value >> 16 & 0xFF) | (value & 0xFF00) | (value & 0xFF) << 16 : value;
    char buf[16];
    snprintf(buf, sizeof buf, "#%06X", unsigned(rrggbb & 0xFFFFFF));
    return buf;
}

// 0xRRGGBB as the setup stores it: red in the lowest byte, the top byte kept.
uint32_t ToSystemOrder(uint32_t c) { return (c & 0xFF00FF00u) | (c >> 16 & 0xFF) | (c & 0xFF) << 16; }

// A number field as the setup reads it: empty gives the fallback.
int32_t FieldNumber(const std::vector<std::string>& f, size_t i, int32_t fallback) {
    // Every index below 15 exists, because SplitFieldList always returns 15 fields.
    return f[i].empty() ? fallback : ParseNumber(f[i].c_str());
}

const char* YesNo(bool b) { return b ? "yes" : "no"; }

struct Decoder {
    uint32_t codePage;
    DecodedRecord out;

    std::string Show(const std::string& ansi) const { return AnsiToUtf8(ansi, codePage); }
    void Line(const std::string& s) { out.lines.push_back(s); }
    // ordered_json keeps fields in the order they are first set; setting a name again replaces its
    // value.
    void Field(const char* name, json value) { out.fields[name] = std::move(value); }
    void TextField(const char* name, const std::string& ansi) { Field(name, Show(ansi)); }

    // A field list stored as one text: the text itself and its named fields.
    std::vector<std::string> FieldList(Reader& r, bool quotedFirst) {
        // Also keeps the stored text in raw, which Summary prints, so Summary must follow
        // FieldList within the same record.
        std::string text = r.Text();
        TextField("text", text);
        raw = "fields: " + Show(text);
        return SplitFieldList(text, quotedFirst);
    }
    // The summary of a field list, then the list as stored.
    void Summary(const std::string& utf8) {
        Line(utf8);
        Line(raw);
    }
    std::string raw;

    void Stage(int32_t stage) {
        Field("stage", stage);
        // Stages outside -1 to 12 have no name and give null.
        Field("stageName", stage >= -1 && stage <= 12 ? json(StageWord(stage)) : json(nullptr));
    }
};

}  // namespace

// Always returns exactly 15 fields: missing ones are empty, and text after the fifteenth comma is
// dropped. With quotedFirst the first field is the text between the first two double quotes,
// commas included, and the rest starts after the next comma. So "Hi, you",right,bottom gives Hi,
// you, right, bottom and twelve empty fields. Without any quote, all 15 fields are empty.
std::vector<std::string> SplitFieldList(const std::string& text, bool quotedFirst) {
    std::vector<std::string> fields;
    size_t start = 0;
    if (quotedFirst) {
        size_t open = text.find('"');
        if (open == std::string::npos) return std::vector<std::string>(15);
        size_t close = text.find('"', open + 1);
        fields.push_back(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
        // Characters between the closing quote and the next comma are skipped. An unclosed quote
        // makes the first field the rest of the text.
        size_t comma = close == std::string::npos ? close : text.find(',', close + 1);
        if (comma == std::string::npos) {
            fields.resize(15);
            return fields;
        }
        start = comma + 1;
    }
    while (fields.size() < 15) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    fields.resize(15);
    return fields;
}

DecodedRecord DecodeRecord(int32_t type, const uint8_t* data, uint32_t length, uint32_t codePage) {
    Decoder d{codePage, {}, {}};
    Reader r{data, data + length};
    // An unknown type leaves the record with no fields and no lines.
    switch (type) {
    case 1: {
        std::string name = r.Text(), value = r.Text();
        d.TextField("variableName", name);
        d.TextField("variableValue", value);
        d.Line(d.Show(name) + " = " + d.Show(value));
        break;
    }
    case 2: {
        json pages = json::array();
        std::string on;
        for (int k = 0; k < kWizardPageCount; ++k) {
            // One byte per wizard page; any nonzero byte means the page is shown.
            bool enabled = r.Value(1) != 0;
            pages.push_back({{"index", k}, {"name", PageName(k)}, {"enabled", enabled}});
            if (enabled) on += std::string(on.empty() ? "" : ", ") + PageName(k);
        }
        d.Field("pages", pages);
        d.Line("shown: " + (on.empty() ? std::string("none") : on));
        break;
    }
    case 3:
    case 4: {
        std::string text = r.Text();
        d.TextField(type == 3 ? "licenseText" : "readmeText", text);
        // Shows the length and the first line, cut to 60 characters. " ..." marks a cut line or
        // further lines, so a 100-character text with a 20-character first line still ends in "
        // ...".
        std::string first = text.substr(0, text.find('\r'));
        d.Line(std::to_string(text.size()) + " characters: " + d.Show(first.substr(0, 60)) +
               (first.size() > 60 || first.size() < text.size() ? " ..." : ""));
        break;
    }
    case 5: {
        uint32_t language = r.Value(2), group = r.Value(1), index = r.Value(1);
        // A language text is shown in its own language's code page, not the project's.
        d.codePage = CodePageOfLanguage(uint16_t(language));
        std::string text = r.Text();
        const char* groupName = TextGroupName(uint8_t(group));
        d.Field("language", language);
        d.Field("group", group);
        d.Field("groupName", groupName ? json(groupName) : json(nullptr));
        d.Field("textIndex", index);
        d.TextField("text", text);
        std::string shown = d.Show(text);
        // Line breaks become the two characters \n, so each text stays on one line.
        for (size_t at; (at = shown.find('\n')) != std::string::npos;) shown.replace(at, 1, "\\n");
        d.Line(LanguageLabel(uint16_t(language)) + " " + (groupName ? groupName : Hex(group, 2)) + "." +
               std::to_string(index) + ": " + shown);
        break;
    }
    case 6: {
        uint32_t choose = r.Value(1);
        json list = json::array();
        std::string names;
        // The first byte is the choice flag and each language takes two bytes, so a length of 7
        // holds three languages: 7 / 2 is 3.
        for (uint32_t n = length / 2; n; --n) {
            uint32_t language = r.Value(2);
            list.push_back(language);
            names += (names.empty() ? "" : ", ") + LanguageLabel(uint16_t(language));
        }
        d.Field("chooseUserLanguage", choose != 0);
        d.Field("languageList", list);
        d.Field("languageCount", length / 2);
        // Where the setup starts when the user's own language is not offered.
        d.Field("currentLanguage", list.empty() ? json(nullptr) : list[0]);
        d.Line("offered: " + names + "; the user's own language is " +
               (choose ? "chosen when offered" : "not chosen"));
        break;
    }
    case 7: {
        uint32_t top = r.Value(4), bottom = r.Value(4);
        // The gradient record holds 0xRRGGBB, so the fields are converted to system order while
        // the line prints the colours as stored.
        d.Field("gradientTopColor", ToSystemOrder(top));
        d.Field("gradientBottomColor", ToSystemOrder(bottom));
        d.Line("gradient from " + ColorText(top, false) + " to " + ColorText(bottom, false));
        break;
    }
    case 8: {
        uint32_t accent = r.Value(4);
        // The accent colour is stored already in system order, so it is kept as read.
        d.Field("accentColor", accent);
        d.Line("accent colour " + ColorText(accent, true));
        break;
    }
    case 9: {
        // Reads the product record in its stored order. Two texts come first, then body and title
        // field lists of "face,color" with the colour as 0xRRGGBB text. Between them and after
        // them are 4-byte surface colours in system order. Then come a look byte, three path
        // texts, and the flag and hide bytes.
        std::string key = r.Text(), name = r.Text();
        std::vector<std::string> body = SplitFieldList(r.Text(), false);
        uint32_t page = r.Value(4), buttons = r.Value(4);
        std::vector<std::string> title = SplitFieldList(r.Text(), false);
        uint32_t header = r.Value(4), look = r.Value(1);
        std::string previous = r.Text(), launch = r.Text(), readme = r.Text();
        uint32_t flags = r.Value(1), hide = r.Value(1);
        auto textColor = [](const std::string& f) { return uint32_t(ParseNumber(f.c_str())); };
        // Members hold colours in the system's order; the record writes the
        // text colours as 0xRRGGBB.
        d.TextField("productKeyName", key);
        d.TextField("productDisplayName", name);
        d.TextField("bodyFontFace", body[0]);
        d.Field("bodyTextColor", ToSystemOrder(textColor(body[1])));
        d.Field("pageColor", page);
        d.Field("buttonAreaColor", buttons);
        d.TextField("titleFontFace", title[0]);
        d.Field("titleTextColor", ToSystemOrder(textColor(title[1])));
        d.Field("headerColor", header);
        d.Field("welcomeUsesHeaderColor", bool(look & 1));
        d.Field("backgroundHasCaption", bool(look & 2));
        d.TextField("previousInstall", previous);
        d.TextField("launchProgramPath", launch);
        d.TextField("readmePath", readme);
        // The compact-layout bit is reported as an offset of 20 pixels, or 0 when clear.
        d.Field("layoutOffset", flags & 1 ? 20 : 0);
        d.Field("offerGroupOption", bool(flags & 2));
        d.Field("offerDesktopOption", bool(flags & 4));
        d.Field("offerQuickLaunchOption", bool(flags & 8));
        d.Field("rebootRequired", bool(flags & 16));
        d.Field("createUninstaller", bool(flags & 32));
        d.Field("hideMakerLink", hide != 0);
        // The setup's caption is the display name followed by " Setup".
        d.TextField("setupCaption", name + " Setup");
        d.Line("key " + d.Show(key) + ", name " + d.Show(name));
        d.Line("body font " + d.Show(body[0]) + " " + ColorText(textColor(body[1]), false) + ", title font " +
               d.Show(title[0]) + " " + ColorText(textColor(title[1]), false));
        d.Line("page " + ColorText(page, true) + ", button area " + ColorText(buttons, true) + ", header " +
               ColorText(header, true) + (look & 1 ? ", welcome body in the header colour" : "") +
               (look & 2 ? ", background window with a title bar" : ""));
        if (!previous.empty()) d.Line("previous installation folder from " + d.Show(previous));
        if (!launch.empty()) d.Line("launch " + d.Show(launch));
        if (!readme.empty()) d.Line("readme " + d.Show(readme));
        d.Line(std::string(flags & 1 ? "compact" : "standard") + " layout; may switch off: group " +
               YesNo(flags & 2) + ", desktop " + YesNo(flags & 4) + ", quick launch " + YesNo(flags & 8) +
               "; restart " + YesNo(flags & 16) + "; uninstaller " + YesNo(flags & 32) + "; maker link " +
               YesNo(!hide));
        break;
    }
    case 10: {
        auto f = d.FieldList(r, false);
        d.TextField("link", f[0]);
        d.TextField("target", f[1]);
        d.TextField("arguments", f[2]);
        d.TextField("workingFolder", f[3]);
        d.TextField("iconFile", f[4]);
        d.Field("iconIndex", FieldNumber(f, 5, 0));
        d.Field("showCommand", FieldNumber(f, 6, 1));
        d.Field("hotKey", FieldNumber(f, 7, 0));
        d.Field("shared", FieldNumber(f, 8, 0) != 0);
        d.Summary(d.Show(f[0]) + " -> " + d.Show(f[1]) + (f[2].empty() ? "" : " " + d.Show(f[2])) +
                  (FieldNumber(f, 8, 0) ? ", shared" : ""));
        break;
    }
    case 11: {
        auto f = d.FieldList(r, false);
        int32_t root = FieldNumber(f, 0, 0), valueType = FieldNumber(f, 3, 1);
        // An empty type field and a type of 0 both mean string (1).
        if (valueType == 0) valueType = 1;
        const char* rootName = RegistryRootName(uint32_t(root));
        const char* typeWord = RegistryTypeWord(uint32_t(valueType));
        d.Field("root", root);
        d.Field("rootName", rootName ? json(rootName) : json(nullptr));
        d.TextField("keyPath", f[1]);
        d.TextField("valueName", f[2]);
        d.Field("valueType", valueType);
        d.Field("valueTypeName", typeWord ? json(typeWord) : json(nullptr));
        d.TextField("data", f[4]);
        d.Summary(std::string(rootName ? rootName : std::to_string(root)) + "\\" + d.Show(f[1]) + " [" +
                  (f[2].empty() ? std::string("(default)") : d.Show(f[2])) + "] " +
                  (typeWord ? typeWord : "type " + std::to_string(valueType)) + " = " + d.Show(f[4]));
        break;
    }
    case 12: {
        auto f = d.FieldList(r, false);
        d.TextField("file", f[0]);
        d.TextField("section", f[1]);
        d.TextField("key", f[2]);
        d.TextField("value", f[3]);
        // A nonempty append field counts unless it starts with '0': "1" appends, "0" does not.
        d.Field("append", !f[4].empty() && f[4][0] != '0');
        bool append = !f[4].empty() && f[4][0] != '0';
        d.Summary(d.Show(f[0]) + " [" + d.Show(f[1]) + "] " +
                  (f[2].empty() ? std::string("(the section is deleted)")
                                : d.Show(f[2]) + (f[3].empty() ? " (deleted)" : (append ? " += " : " = ") + d.Show(f[3]))));
        break;
    }
    case 13: {
        auto f = d.FieldList(r, false);
        d.TextField("verb", f[0]);
        d.TextField("file", f[1]);
        d.TextField("workingFolder", f[2]);
        d.Stage(FieldNumber(f, 3, 11));
        d.Field("wait", FieldNumber(f, 4, 1) != 0);
        d.Field("once", FieldNumber(f, 5, 1) != 0);
        d.Field("showMode", FieldNumber(f, 6, 0));
        // The verb "open", in any case, means opening f[1]. Any other verb is a program run, with
        // f[1] as its arguments.
        bool open = f[0].size() == 4 && AnsiEqualNoCase(f[0], "open");
        d.Summary(StageWord(FieldNumber(f, 3, 11)) + ": " +
                  (open ? "open " + d.Show(f[1]) : "run " + d.Show(f[0]) + (f[1].empty() ? "" : " " + d.Show(f[1]))));
        break;
    }
    case 14: {
        auto f = d.FieldList(r, false);
        d.TextField("dll", f[0]);
        d.TextField("function", f[1]);
        d.TextField("argument1", f[2]);
        d.TextField("argument2", f[3]);
        d.Stage(FieldNumber(f, 4, 11));
        d.Field("once", FieldNumber(f, 5, 1) != 0);
        // An empty error field means no error value and gives null.
        d.Field("errorValue", f[6].empty() ? json(nullptr) : json(ParseNumber(f[6].c_str())));
        d.Summary(StageWord(FieldNumber(f, 4, 11)) + ": call " + d.Show(f[1]) + " in " + d.Show(f[0]) +
                  (f[2].empty() && f[3].empty() ? "" : " with " + d.Show(f[2]) + ", " + d.Show(f[3])));
        break;
    }
    case 15: {
        auto f = d.FieldList(r, false);
        d.TextField("extension", f[0]);
        d.TextField("className", f[1]);
        d.TextField("contentType", f[2]);
        d.TextField("description", f[3]);
        d.TextField("infoTip", f[4]);
        d.TextField("command", f[5]);
        d.TextField("iconFile", f[6]);
        d.Field("iconIndex", FieldNumber(f, 7, 0));
        d.Summary(d.Show(f[0]) + " -> " + d.Show(f[1]) + (f[5].empty() ? "" : ", opened by " + d.Show(f[5])));
        break;
    }
    case 16: {
        std::string windows = r.Text(), directX = r.Text(), ie = r.Text(), access = r.Text();
        bool admin = r.Value(1) != 0;
        d.TextField("minWindows", windows);
        d.TextField("minDirectX", directX);
        d.TextField("minInternetExplorer", ie);
        d.TextField("minAccess", access);
        d.Field("adminRequired", admin);
        // An empty requirement shows as "-".
        auto show = [&](const std::string& t) { return t.empty() ? std::string("-") : d.Show(t); };
        d.Line("Windows " + show(windows) + ", DirectX " + show(directX) + ", Internet Explorer " + show(ie) +
               ", Access " + show(access) + ", administrator " + YesNo(admin));
        break;
    }
    case 17: {
        // The caption text comes first, in double quotes, followed by the anchor words "right" and
        // "bottom". Any other word means left or top.
        auto f = d.FieldList(r, true);
        d.TextField("caption", f[0]);
        d.Field("fromRight", f[1] == "right");
        d.Field("fromBottom", f[2] == "bottom");
        d.Field("x", FieldNumber(f, 3, 0));
        d.Field("y", FieldNumber(f, 4, 0));
        d.TextField("fontFace", f[5]);
        d.Field("fontSize", FieldNumber(f, 6, 0));
        d.Field("charWidth", FieldNumber(f, 7, 0));
        d.Field("weight", FieldNumber(f, 8, 0));
        d.Field("italic", FieldNumber(f, 9, 0) != 0);
        d.Field("underline", FieldNumber(f, 10, 0) != 0);
        d.Field("color", uint32_t(FieldNumber(f, 11, 0)));
        d.Field("shadowOffset", FieldNumber(f, 12, 0));
        d.Field("shadowColor", uint32_t(FieldNumber(f, 13, 0)));
        d.Summary("\"" + d.Show(f[0]) + "\" at " + std::to_string(FieldNumber(f, 3, 0)) + "," +
                  std::to_string(FieldNumber(f, 4, 0)) + " from the " + (f[2] == "bottom" ? "bottom " : "top ") +
                  (f[1] == "right" ? "right" : "left"));
        break;
    }
    }
    return d.out;
}
