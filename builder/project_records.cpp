// The sections of the project file that become the wizard's page switches
// and the setup's action records: background, shortcuts, registry values,
// INI entries, programs, DLL calls, associations and requirements.
#include <cctype>
#include <climits>

#include "ansi.h"
#include "project_parts.h"

namespace {

// Bounds of the 32-bit signed numbers that the records hold: icon indexes, error values and the
// signed half of a dword's range.
constexpr int32_t kInt32Min = INT32_MIN;
constexpr int32_t kInt32Max = INT32_MAX;

// Compares each window of part's length in text with AnsiEqualNoCase, so "%SHORTCUTSGROUP%"
// matches "%ShortcutsGroup%". A part longer than the text returns false before the loop.
bool ContainsNoCase(const std::string& text, const std::string& part) {
    if (part.size() > text.size()) return false;
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (AnsiEqualNoCase(std::string_view(text).substr(i, part.size()), part)) return true;
    return false;
}

// Compares only the tail of text: "App.LNK" ends with ".lnk". A text shorter than the ending is
// false without comparing.
bool EndsWithNoCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           AnsiEqualNoCase(std::string_view(text).substr(text.size() - end.size()), end);
}

// ---- stages ---------------------------------------------------------------

// "after-" + the page's name with '-' for '_'.
std::string AfterPage(int page) {
    std::string name = PageName(page);
    for (char& c : name)
        if (c == '_') c = '-';
    return "after-" + name;
}

// Turns the optional 'stage' word into the records' stage number. Absent gives after-install (11),
// "before-wizard" 0, "uninstall" -1 and "after-<page>" page + 1, so leaving page 0 is stage 1. Any
// other word fails, and the message lists every accepted word.
int32_t ReadStage(TableReader& r) {
    const toml::node* n = r.Find("stage");
    if (!n) return kStageAfterInstall;
    std::string word = r.Text(*n, "stage");
    if (word == "before-wizard") return kStageBeforeWizard;
    if (word == "uninstall") return kStageUninstall;
    if (word == "after-install") return kStageAfterInstall;
    // Page 10's own after-word also returns 11, the same stage as "after-install".
    for (int page = 0; page < kWizardPageCount; ++page)
        if (word == AfterPage(page)) return page + 1;
    std::string words = "before-wizard";
    // The list of expected words shows page 10 only as after-install, because both words name
    // stage 11.
    for (int page = 0; page < kWizardPageCount; ++page) words += ", " + (page == 10 ? "after-install" : AfterPage(page));
    r.Fail(*n, "bad value '" + AnsiToUtf8(word, r.codePage()) + "' for " + r.Describe("stage") +
                   ": expected " + words + " or uninstall");
}

// ---- shortcuts ------------------------------------------------------------

// "Ctrl+Alt+E" as the shell's hot key word: the virtual key in the low byte,
// the modifier flags (shift 1, control 2, alt 4) in the high byte.
std::optional<uint32_t> ParseHotKey(const std::string& text) {
    // Splits the text at '+'. Every part before the last must be a modifier and adds its flag; the
    // last part is the key. An empty part, as in "Ctrl+" or an empty text, matches nothing and
    // returns nullopt.
    uint32_t modifiers = 0, key = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t plus = text.find('+', start);
        std::string part = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        std::string upper;
        for (char c : part) upper += char(std::toupper(static_cast<unsigned char>(c)));
        bool last = plus == std::string::npos;
        if (!last) {
            if (upper == "SHIFT") modifiers |= 1;
            else if (upper == "CTRL" || upper == "CONTROL") modifiers |= 2;
            else if (upper == "ALT") modifiers |= 4;
            else return std::nullopt;
            start = plus + 1;
            continue;
        }
        // Virtual-key codes of the named keys that are not a letter, a digit or a function key.
        static const struct { const char* name; uint32_t key; } kNamed[] = {
            {"PAGEUP", 0x21}, {"PAGEDOWN", 0x22}, {"END", 0x23}, {"HOME", 0x24},
            {"INSERT", 0x2D}, {"DELETE", 0x2E}, {"SPACE", 0x20},
        };
        // A single letter or digit, once upper-cased, is its own virtual-key code: "e" becomes
        // 'E', 0x45.
        if (upper.size() == 1 && std::isalnum(static_cast<unsigned char>(upper[0]))) {
            key = uint8_t(upper[0]);
        } else if (upper.size() >= 2 && upper[0] == 'F' && upper.size() <= 3 &&
                   std::isdigit(static_cast<unsigned char>(upper[1])) &&
                   (upper.size() == 2 || std::isdigit(static_cast<unsigned char>(upper[2])))) {
            // F1 to F24 map to consecutive codes from 0x70, so F5 gives 0x74. F0 and F25 fail.
            int n = std::stoi(upper.substr(1));
            if (n < 1 || n > 24) return std::nullopt;
            key = 0x70 + uint32_t(n - 1);
        } else {
            for (const auto& k : kNamed)
                if (upper == k.name) key = k.key;
            if (!key) return std::nullopt;
        }
        break;
    }
    // Example: "Ctrl+Alt+E" gives modifiers 2|4 = 6 and key 0x45, so 0x0645.
    return modifiers << 8 | key;
}

// Reads one [[shortcuts]] table. Link and target are required, and the link must end in .lnk in
// any case. An icon index other than 0 needs an icon file. The show word's index goes through
// kShows to the shell's show command. An unknown key in the table fails.
ProjectShortcut ReadShortcut(TableReader& r) {
    ProjectShortcut s;
    s.link = r.FieldText("link", true);
    if (!EndsWithNoCase(s.link, ".lnk"))
        r.Fail(*r.table().get("link"), r.Describe("link") + " must name a shortcut file ending in .lnk");
    s.target = r.FieldText("target", true);
    s.arguments = r.FieldText("arguments");
    s.workingFolder = r.FieldText("working_folder");
    s.iconFile = r.FieldText("icon");
    s.iconIndex = int32_t(r.Integer("icon_index", 0, kInt32Min, kInt32Max));
    if (s.iconIndex && s.iconFile.empty())
        r.Fail(*r.table().get("icon_index"), r.Describe("icon_index") + " needs 'icon', the file that holds the icon");
    uint32_t show = r.Choice("show", {"normal", "maximized", "minimized"}, 0);
    static constexpr uint32_t kShows[] = {kShowNormal, kShowMaximized, kShowMinimized};
    s.showCommand = kShows[show];
    // Without 'hotkey' the shortcut keeps 0, which means no hot key.
    if (const toml::node* n = r.Find("hotkey")) {
        auto key = ParseHotKey(r.Text(*n, "hotkey"));
        if (!key)
            r.Fail(*n, r.Describe("hotkey") +
                           " must be written like \"Ctrl+Alt+E\": Shift, Ctrl and Alt, then a letter, a digit, "
                           "F1 to F24, Home, End, Insert, Delete, PageUp, PageDown or Space");
        s.hotKey = *key;
    }
    s.shared = r.Flag("shared", false);
    r.RejectUnknownKeys();
    return s;
}

// ---- registry -------------------------------------------------------------

ProjectRegistryValue ReadRegistryValue(TableReader& r) {
    // Reads one [[registry]] table. The root word, in any case, becomes the root's index, and the
    // type word picks the value type. 'data' is checked and rewritten in the form the setup reads
    // for that type.
    ProjectRegistryValue v;
    const toml::node& rootNode = r.Require("root");
    std::string root = r.Text(rootNode, "root");
    int rootIndex = RootKeyByName(root);
    if (rootIndex < 0)
        r.Fail(rootNode, "bad value '" + AnsiToUtf8(root, r.codePage()) + "' for " + r.Describe("root") +
                             ": expected HKCR, HKCU, HKLM, HKU, HKPD, HKCC or HKDD");
    v.root = uint32_t(rootIndex);
    v.keyPath = r.FieldText("key", true);
    v.valueName = r.FieldText("name");
    static constexpr uint32_t kTypes[] = {kRegistryString, kRegistryExpandable, kRegistryBinary,
                                          kRegistryDword, kRegistryMultiString};
    v.valueType = kTypes[r.Choice("type", {"string", "expandable", "binary", "dword", "multi-string"}, 0)];
    const toml::node* data = r.Find("data");
    switch (v.valueType) {
    case kRegistryBinary:
        v.data = r.FieldText("data");
        // Every character must be a hex digit; an empty text passes the loop unchanged.
        for (char c : v.data)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                r.Fail(*data, r.Describe("data") + " of a binary value must be hexadecimal digits, as \"0aff10\"");
        break;
    case kRegistryDword:
        // A TOML integer from -2147483648 to 4294967295 is written as its unsigned value, so -1
        // becomes "4294967295".
        if (data && data->is_integer()) {
            int64_t n = r.Integer("data", 0, kInt32Min, 0xFFFFFFFFll);
            v.data = std::to_string(n < 0 ? int64_t(uint32_t(n)) : n);
        } else if (data) {
            v.data = r.FieldText("data");   // a variable, say; the setup reads it as a number
            if (v.data.empty()) r.Fail(*data, r.Describe("data") + " of a dword value must be a number");
        } else {
            // Without 'data' a dword is written as 0.
            v.data = "0";
        }
        break;
    case kRegistryMultiString:
        // Texts are joined with '|', so ["a", "b"] becomes "a|b". A comma would split the record's
        // field list and a '|' would split the value, so both fail. Without 'data' the text stays
        // empty.
        if (data) {
            if (!data->is_array()) r.Fail(*data, r.Describe("data") + " of a multi-string value must be a list of strings");
            std::string joined;
            bool first = true;
            for (const auto& [text, node] : r.TextList("data", true)) {
                if (text.find_first_of(",|") != std::string::npos)
                    r.Fail(*node, r.Describe("data") + " must not hold a comma or '|' (the setup separates the texts with '|')");
                joined += (first ? "" : "|") + text;
                first = false;
            }
            v.data = joined;
        }
        break;
    default:
        // String and expandable values take the text as written.
        v.data = r.FieldText("data");
    }
    r.RejectUnknownKeys();
    return v;
}

// ---- INI entries ----------------------------------------------------------

ProjectIniEntry ReadIniEntry(TableReader& r) {
    // Reads one [[ini]] table, with file and section required. An empty key deletes the whole
    // section and an empty value deletes the key, so 'append' needs both. A 'value' given without
    // a 'key' fails.
    ProjectIniEntry e;
    e.file = r.FieldText("file", true);
    e.section = r.FieldText("section", true);
    e.key = r.FieldText("key");
    e.value = r.FieldText("value");
    e.append = r.Flag("append", false);
    if (e.append && (e.key.empty() || e.value.empty()))
        r.Fail(*r.table().get("append"), r.Describe("append") + " needs a 'key' and a 'value' to append");
    if (e.key.empty() && r.table().get("value"))
        r.Fail(*r.table().get("value"), r.Describe("value") + " needs a 'key'");
    r.RejectUnknownKeys();
    return e;
}

// ---- programs and DLL calls -------------------------------------------------

ProjectProgram ReadProgram(TableReader& r) {
    // Reads one [[programs]] table. Exactly one of 'program' and 'open' must be present. The test
    // is true when both or neither is given: it fails at 'open' when both are, and at the table
    // when neither is.
    ProjectProgram p;
    const toml::node* program = r.Find("program");
    const toml::node* open = r.Find("open");
    if (!program == !open)
        r.Fail(program && open ? *open : static_cast<const toml::node&>(r.table()),
               r.name() + " needs either 'program' (a program to start) or 'open' (a file to open), not both");
    if (program) {
        p.verb = r.FieldText("program", true);
        // A program named "open" would land in the verb field, where "open" means opening a file,
        // so the word is refused in any case.
        if (AnsiEqualNoCase(p.verb, "open"))
            r.Fail(*program, r.Describe("program") + " must not be \"open\": write open = \"file\" to open a file");
        p.file = r.FieldText("arguments");
        p.wait = r.Flag("wait", true);
    } else {
        // Opening a file stores the verb "open" and puts the file in the field that otherwise
        // holds a program's arguments. In this case 'wait' keeps its default, true.
        p.verb = "open";
        p.file = r.FieldText("open", true);
        for (const char* key : {"arguments", "wait"})
            if (const toml::node* n = r.Find(key))
                r.Fail(*n, r.Describe(key) + " applies only to a 'program'");
    }
    p.workingFolder = r.FieldText("working_folder");
    p.stage = ReadStage(r);
    p.once = r.Flag("once", true);
    // Unlike a shortcut's, this show index is stored as read: normal 0, minimized 1, maximized 2.
    p.showMode = r.Choice("show", {"normal", "minimized", "maximized"}, kLaunchShowNormal);
    r.RejectUnknownKeys();
    return p;
}

// Reads one [[dll_calls]] table. 'arguments' is a list of at most two texts, stored as argument1
// and argument2. Neither may hold a comma, because the setup's record separates its fields with
// commas.
ProjectDllCall ReadDllCall(TableReader& r) {
    ProjectDllCall c;
    c.dll = r.FieldText("dll", true);
    c.function = r.FieldText("function", true);
    auto arguments = r.TextList("arguments", true);
    const toml::node* argNode = r.table().get("arguments");
    if (arguments.size() > 2) r.Fail(*argNode, r.Describe("arguments") + " holds at most two texts");
    for (const auto& [text, node] : arguments)
        if (text.find(',') != std::string::npos)
            r.Fail(*node, r.Describe("arguments") + " must not hold a comma (the setup separates its fields with commas)");
    if (!arguments.empty()) {
        // These four entry points take no arguments, so listing any for them fails.
        for (const char* f : {"DllRegisterServer", "DllUnregisterServer", "TLBRegister", "TLBUnregister"})
            if (c.function == f) r.Fail(*argNode, c.function + " is called without arguments");
        c.argument1 = arguments[0].first;
        if (arguments.size() > 1) c.argument2 = arguments[1].first;
    }
    c.stage = ReadStage(r);
    c.once = r.Flag("once", true);
    // Whether 'error_value' is present is kept apart from its value, since 0 is itself a possible
    // error value.
    c.hasErrorValue = r.table().get("error_value") != nullptr;
    c.errorValue = int32_t(r.Integer("error_value", 0, kInt32Min, kInt32Max));
    r.RejectUnknownKeys();
    return c;
}

// ---- associations -----------------------------------------------------------

ProjectAssociation ReadAssociation(TableReader& r) {
    // Reads one [[associations]] table. The extension needs a dot and at least one more character,
    // with no blank or backslash. The class name must not hold a backslash.
    ProjectAssociation a;
    a.extension = r.FieldText("extension", true);
    if (a.extension.size() < 2 || a.extension[0] != '.' || a.extension.find_first_of("\\ ") != std::string::npos)
        r.Fail(*r.table().get("extension"), r.Describe("extension") + " must be a dot and a name without blanks, as \".txt\"");
    a.className = r.FieldText("class", true);
    if (a.className.find('\\') != std::string::npos)
        r.Fail(*r.table().get("class"), r.Describe("class") + " must not hold a backslash");
    a.contentType = r.FieldText("content_type");
    a.description = r.FieldText("description");
    a.infoTip = r.FieldText("info_tip");
    a.command = r.FieldText("command");
    a.iconFile = r.FieldText("icon");
    a.iconIndex = int32_t(r.Integer("icon_index", 0, kInt32Min, kInt32Max));
    if (a.iconIndex && a.iconFile.empty())
        r.Fail(*r.table().get("icon_index"), r.Describe("icon_index") + " needs 'icon', the file that holds the icon");
    r.RejectUnknownKeys();
    return a;
}

// ---- requirements -----------------------------------------------------------

std::string Token(TableReader& r, std::string_view key, std::initializer_list<const char*> tokens) {
    // Matches the value against the allowed tokens, ignoring case, and returns the token as
    // listed, so "xp" is stored as "XP". An absent key gives an empty text, meaning no
    // requirement. Any other value fails, and the message lists the tokens.
    const toml::node* n = r.Find(key);
    if (!n) return {};
    std::string value = r.Text(*n, key);
    for (const char* t : tokens)
        if (AnsiEqualNoCase(value, t)) return t;
    r.Fail(*n, "bad value '" + AnsiToUtf8(value, r.codePage()) + "' for " + r.Describe(key) + ": expected " +
                   TableReader::JoinWords(tokens));
}

ProjectRequirements ReadRequirements(TableReader& r) {
    // Runs only when [requirements] exists, so present records that the section was written even
    // when all its keys are absent.
    ProjectRequirements q;
    q.present = true;
    q.windows = Token(r, "windows", {"NT", "95OSR2", "NT4", "98", "98SE", "ME", "2000", "XP", "2003"});
    q.directX = Token(r, "directx", {"1.0", "2.0", "3.0", "5.0", "6.0", "6.1", "7.0", "8.0", "8.1", "9.0"});
    q.internetExplorer = Token(r, "internet_explorer",
                               {"3.0", "3.01", "3.02", "4.0", "4.01", "4.01SP1", "4.01SP2", "5.0", "5.01",
                                "5.01SP1", "5.01SP2", "5.01SP3", "5.5", "5.5SP1", "5.5SP2", "6.0", "6.0SP1"});
    q.access = Token(r, "access", {"97", "97SR1", "97SR2", "2000", "2000SR1", "2000SR2", "XP"});
    q.admin = r.Flag("admin", false);
    r.RejectUnknownKeys();
    return q;
}

// ---- background -------------------------------------------------------------

ProjectCaption ReadCaption(TableReader& r) {
    // Reads one caption. Its text is required, must not be empty and must not hold a double quote,
    // since the setup encloses the caption in double quotes.
    ProjectCaption c;
    const toml::node& textNode = r.Require("text");
    c.text = r.Text(textNode, "text");
    if (c.text.empty()) r.Fail(textNode, r.Describe("text") + " must not be empty");
    if (c.text.find('"') != std::string::npos)
        r.Fail(textNode, r.Describe("text") + " must not hold a double quote (the setup encloses the caption in them)");
    uint32_t anchor = r.Choice("anchor", {"top-left", "top-right", "bottom-left", "bottom-right"}, 0);
    // The anchor index holds both edges as bits. "bottom-left" is 2, giving fromRight 0 and
    // fromBottom 1; "bottom-right" is 3 and sets both.
    c.fromRight = anchor & 1;
    c.fromBottom = anchor >> 1;
    c.x = uint32_t(r.Integer("x", 0, 0, 32767));
    c.y = uint32_t(r.Integer("y", 0, 0, 32767));
    c.fontFace = FontFace(r, "font", "");
    c.fontSize = uint32_t(r.Integer("size", 0, 0, 1000));
    c.charWidth = uint32_t(r.Integer("width", 0, 0, 1000));
    if (const toml::node* n = r.Find("weight")) {
        // Weight is written as 100 to 900 and stored in hundreds, so 700 becomes 7. Without
        // 'weight' it stays 0, which is read as normal.
        int64_t w = r.Integer("weight", 0, 100, 900);
        if (w % 100) r.Fail(*n, r.Describe("weight") + " must be a multiple of 100 (400 normal, 700 bold)");
        c.weight = uint32_t(w / 100);
    }
    c.italic = r.Flag("italic", false);
    c.underline = r.Flag("underline", false);
    c.color = TextColor(r, "color", c.color);
    c.shadowOffset = uint32_t(r.Integer("shadow", 0, 0, 100));
    c.shadowColor = TextColor(r, "shadow_color", c.shadowColor);
    r.RejectUnknownKeys();
    return c;
}

ProjectBackground ReadBackground(TableReader& r) {
    // A present [background] sets both gradient colours and reads up to two
    // [[background.captions]] tables, each with its own reader. A third table fails at its own
    // position.
    ProjectBackground b;
    b.present = true;
    b.topColor = GradientColor(r, "top_color");
    b.bottomColor = GradientColor(r, "bottom_color");
    std::vector<const toml::table*> captions = r.Tables("captions");
    for (const toml::table* t : captions) {
        if (b.captions.size() == 2)
            r.Fail(PositionOf(t->source()), "[[background.captions]]: the background window shows only two captions");
        TableReader c(r.file(), *t, "[[background.captions]]", r.codePage());
        b.captions.push_back(ReadCaption(c));
    }
    r.RejectUnknownKeys();
    return b;
}

// Reads every table of the array named key, in file order, each with a reader named "[[key]]" and
// the project's code page. The result of read for each table is appended to out.
template <typename T, typename Reader>
void ReadList(TableReader& top, const char* key, const Project& project, std::vector<T>& out, Reader read) {
    for (const toml::table* t : top.Tables(key)) {
        TableReader r(top.file(), *t, std::string("[[") + key + "]]", project.codePage);
        out.push_back(read(r));
    }
}

}  // namespace

// Turns a stage number back into its word, the reverse of ReadStage. 11 always reads
// "after-install" because that test runs before the page range. Numbers outside the known stages
// print as "stage N".
std::string StageWord(int32_t stage) {
    if (stage == kStageBeforeWizard) return "before-wizard";
    if (stage == kStageUninstall) return "uninstall";
    if (stage == kStageAfterInstall) return "after-install";
    if (stage >= 1 && stage <= kWizardPageCount) return AfterPage(stage - 1);
    return "stage " + std::to_string(stage);
}

const char* RegistryTypeWord(uint32_t type) {
    switch (type) {
        case kRegistryString: return "string";
        case kRegistryExpandable: return "expandable";
        case kRegistryBinary: return "binary";
        case kRegistryDword: return "dword";
        case kRegistryMultiString: return "multi-string";
    }
    return nullptr;
}

// Checks each text field of the shortcut for %ShortcutsGroup% in any case; one match is enough.
bool MentionsShortcutsGroup(const ProjectShortcut& s) {
    for (const std::string* field : {&s.link, &s.target, &s.arguments, &s.workingFolder, &s.iconFile})
        if (ContainsNoCase(*field, "%ShortcutsGroup%")) return true;
    return false;
}

// Reads the action sections in a fixed order, and each list keeps project-file order. [background]
// and [requirements] are optional; when absent they keep their defaults, with present false.
void ReadActionSections(TableReader& top, Project& project) {
    if (const toml::table* t = top.Table("background", "[background]")) {
        TableReader r(top.file(), *t, "[background]", project.codePage);
        project.background = ReadBackground(r);
    }
    ReadList(top, "shortcuts", project, project.shortcuts, ReadShortcut);
    ReadList(top, "registry", project, project.registry, ReadRegistryValue);
    ReadList(top, "ini", project, project.iniEntries, ReadIniEntry);
    ReadList(top, "programs", project, project.programs, ReadProgram);
    ReadList(top, "dll_calls", project, project.dllCalls, ReadDllCall);
    ReadList(top, "associations", project, project.associations, ReadAssociation);
    if (const toml::table* t = top.Table("requirements", "[requirements]")) {
        TableReader r(top.file(), *t, "[requirements]", project.codePage);
        project.requirements = ReadRequirements(r);
    }
}

void ReadPages(TableReader& top, Project& project) {
    // Defaults: the pages every setup shows, and those whose content the
    // project has.
    // The Start menu page: for group shortcuts, and for desktop and Quick
    // Launch shortcuts that the user may switch off there.
    bool startMenu = false;
    const ProductSettings& product = project.product;
    for (const ProjectShortcut& s : project.shortcuts) {
        // The fields are joined so that a folder token in any of them counts. Desktop and Quick
        // Launch tokens count only when the product offers the option to switch those shortcuts
        // off.
        std::string all = s.link + s.target + s.arguments + s.workingFolder + s.iconFile;
        startMenu = startMenu || MentionsShortcutsGroup(s) ||
                    (product.offerDesktopOption &&
                     (ContainsNoCase(all, "<Desktop>") || ContainsNoCase(all, "<CommonDesktop>"))) ||
                    (product.offerQuickLaunchOption && ContainsNoCase(all, "<QuickLaunch>"));
    }
    bool* pages = project.pages;
    // The language page is shown only with more than one language, and the license and readme
    // pages only with their texts. Pages 1, 6 and 9 to 11 are always on. Pages 4, 5 and 7 keep
    // their earlier value.
    pages[0] = project.languages.size() > 1;
    pages[1] = true;
    pages[2] = project.hasLicense;
    pages[3] = project.hasReadme;
    pages[6] = true;
    pages[8] = startMenu;
    pages[9] = pages[10] = pages[11] = true;

    // Without [pages] the defaults stand; each page key that is present overrides its page's
    // default.
    const toml::table* t = top.Table("pages", "[pages]");
    if (!t) return;
    TableReader r(top.file(), *t, "[pages]");
    for (int page = 0; page < kWizardPageCount; ++page) {
        const toml::node* n = r.Find(PageName(page));
        if (!n) continue;
        pages[page] = r.Flag(PageName(page), false);
        // Any page but page 10 may be switched off. A page switched on is checked against the
        // pages without a dialog and against a missing license or readme text.
        if (!pages[page]) {
            if (page == 10)
                r.Fail(*n, "the progress page cannot be switched off: it is the page that installs");
            continue;
        }
        if (page == 4 || page == 5 || page == 7)
            r.Fail(*n, "page " + std::to_string(page) + " has no dialog in the setup and cannot be switched on");
        if (page == 2 && !project.hasLicense)
            r.Fail(*n, "the license page needs the licence text: add [license] with file = \"...\"");
        if (page == 3 && !project.hasReadme)
            r.Fail(*n, "the readme page needs its text: add [readme] with file = \"...\"");
    }
    r.RejectUnknownKeys();
}
