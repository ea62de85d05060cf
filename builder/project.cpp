/*
 * Turns a TOML project file into a Project and checks it as it goes. The languages are read first,
 * because the first language's code page converts every later text; then come the product,
 * variables, file groups, licence and readme, text overrides, action sections and pages, then the
 * default variables and a check of commas in field lists. Each table is read through a TableReader
 * that reports errors at a source position, and unknown keys are rejected after a table's keys are
 * read. Small helpers map overwrite and compare modes and registry roots to and from their words,
 * and parse colours and font faces.
 */
#include "project.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "ansi.h"
#include "file_tree.h"
#include "project_parts.h"
#include "script.h"

// A zero line means no known place, so only the file is named; otherwise the message reads like
// "p.toml:3:5: message".
std::string LocatedMessage(const std::string& file, SourcePosition where, const std::string& message) {
    if (!where.line) return file + ": " + message;
    return file + ":" + std::to_string(where.line) + ":" + std::to_string(where.column) + ": " +
           message;
}

// The words are in the same order as the list ReadFilesTable passes to Choice for "overwrite";
// modes 5 and up give nullptr.
const char* OverwriteModeWord(uint32_t mode) {
    static const char* const kWords[] = {"always", "if-newer", "if-newer-or-same", "if-older",
                                         "never"};
    return mode < 5 ? kWords[mode] : nullptr;
}

// Same order as the "compare" choices in ReadFilesTable; modes 3 and up give nullptr.
const char* CompareModeWord(uint32_t mode) {
    static const char* const kWords[] = {"time", "version", "version-and-time"};
    return mode < 3 ? kWords[mode] : nullptr;
}

namespace {

constexpr size_t kKeyNameMax = 255;    // longest registry key name
// A root's number is its index here, as used by RegistryRootName and RootKeyByName.
constexpr const char* kRootKeyNames[] = {"HKCR", "HKCU", "HKLM", "HKU", "HKPD", "HKCC", "HKDD"};

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

const char* RegistryRootName(uint32_t root) { return root < 7 ? kRootKeyNames[root] : nullptr; }

// Compared without case, so "hklm" gives 2.
int RootKeyByName(const std::string& name) {
    for (int i = 0; i < 7; ++i)
        if (AnsiEqualNoCase(name, kRootKeyNames[i])) return i;
    return -1;
}

// Only '#' followed by exactly six hex digits is accepted: "#1A2b3C" gives 0x1A2B3C, while "#fff"
// and "1A2B3C" give nothing. Since the digits are checked first, stoul always has valid input.
std::optional<uint32_t> ParseHexColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    for (size_t i = 1; i < 7; ++i)
        if (!IsHexDigit(text[i])) return std::nullopt;
    return uint32_t(std::stoul(text.substr(1), nullptr, 16));
}

// Swaps the first and third bytes, so 0x112233 becomes 0x332211: red ends up in the low byte, as
// in a Windows COLORREF.
uint32_t SystemOrder(uint32_t rrggbb) {
    return (rrggbb >> 16 & 0xFF) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
}

// Returns the colour as written (0xRRGGBB) without reordering, or fallback when the key is absent.
uint32_t TextColor(TableReader& r, std::string_view key, uint32_t fallback) {
    const toml::node* n = r.Find(key);
    if (!n) return fallback;
    auto c = ParseHexColor(r.Text(*n, key));
    if (!c) r.Fail(*n, r.Describe(key) + " must be a colour written #RRGGBB");
    return *c;
}

namespace {

// "#RRGGBB" or a system colour, as 0xRRGGBB or the system-colour bit.
std::optional<uint32_t> SurfaceValue(TableReader& r, std::string_view key) {
    const toml::node* n = r.Find(key);
    if (!n) return std::nullopt;
    std::string t = r.Text(*n, key);
    // The names are compared exactly, so "Window" goes on to the hex parse and is reported there.
    if (t == "window") return kSystemWindowColor;
    if (t == "button-face") return kSystemButtonFaceColor;
    auto c = ParseHexColor(t);
    if (!c) r.Fail(*n, r.Describe(key) + " must be \"window\", \"button-face\" or a colour written #RRGGBB");
    return *c;
}

}  // namespace

// Values at or above kSystemButtonFaceColor pass unchanged; lower values are #RRGGBB colours and
// are reordered, so "#FF0000" becomes 0x0000FF.
uint32_t SurfaceColor(TableReader& r, std::string_view key, uint32_t fallback) {
    auto v = SurfaceValue(r, key);
    if (!v) return fallback;
    return *v >= kSystemButtonFaceColor ? *v : SystemOrder(*v);
}

// Returns the value as SurfaceValue gives it, without the SystemOrder reordering that SurfaceColor
// applies.
uint32_t GradientColor(TableReader& r, std::string_view key) {
    r.Require(key);
    return *SurfaceValue(r, key);
}

// A face must not be empty, must be at most kFaceMax characters long (as counted by size()), and
// must not hold a comma; when the key is absent, fallback is returned.
std::string FontFace(TableReader& r, std::string_view key, const std::string& fallback) {
    const toml::node* n = r.Find(key);
    if (!n) return fallback;
    std::string face = r.Text(*n, key);
    if (face.empty()) r.Fail(*n, r.Describe(key) + " must not be empty");
    if (face.size() > kFaceMax)
        r.Fail(*n, r.Describe(key) + " is longer than " + std::to_string(kFaceMax) + " characters");
    if (face.find(',') != std::string::npos) r.Fail(*n, r.Describe(key) + " must not hold a comma");
    return face;
}

namespace {

// Gives "ROOT,key path,value name", or an empty string when previous_install is absent. The value
// may be written as an inline table or as one comma-separated string.
std::string PreviousInstall(TableReader& product) {
    const std::string key = "previous_install";
    const toml::node* n = product.Find(key);
    if (!n) return {};
    std::string root, path, value;
    const toml::node* rootNode = n;
    if (const auto* t = n->as_table()) {
        // { root = "HKLM", key = "Software\\X", value = "InstallPath" }
        TableReader r(product.file(), *t, "[product.previous_install]", product.codePage());
        // In the table form the root error points at the root key; in the string form it points at
        // the whole string.
        rootNode = &r.Require("root");
        root = r.RequiredText("root");
        path = r.RequiredText("key");
        value = r.OptionalText("value").value_or(std::string());
        r.RejectUnknownKeys();
    } else {
        // "HKLM,Software\\X,InstallPath"
        std::string text = product.Text(*n, key);
        // a is the first comma and b the second, and exactly two are required:
        // "HKLM,Software\\X,InstallPath" splits into "HKLM", "Software\\X" and "InstallPath". A
        // trailing comma leaves an empty value name.
        size_t a = text.find(','), b = a == std::string::npos ? a : text.find(',', a + 1);
        if (b == std::string::npos || text.find(',', b + 1) != std::string::npos)
            product.Fail(*n, product.Describe(key) +
                                 " must be written \"ROOT,key path,value name\" (three fields)");
        root = text.substr(0, a);
        path = text.substr(a + 1, b - a - 1);
        value = text.substr(b + 1);
    }
    // The root is checked the same way for both forms.
    if (RootKeyByName(root) < 0)
        product.Fail(*rootNode, product.Describe(key) + ": unknown registry root '" +
                                    AnsiToUtf8(root, product.codePage()) +
                                    "': expected HKCR, HKCU, HKLM, HKU, HKPD, HKCC or HKDD");
    if (path.empty()) product.Fail(*n, product.Describe(key) + ": the key path is empty");
    // The parts are joined with commas below, so a comma inside either part would shift the
    // fields.
    if ((path + value).find(',') != std::string::npos)
        product.Fail(*n, product.Describe(key) +
                             ": the key path and value name must not hold a comma");
    return root + "," + path + "," + value;
}

// Each setting starts at ProductSettings' default and changes only when its key is present.
ProductSettings ReadProduct(TableReader& r) {
    ProductSettings p;
    p.keyName = r.RequiredText("key");
    {
        const toml::node& n = *r.table().get("key");
        // The key name may not hold a backslash or a comma, and may be at most 255 characters, the
        // longest registry key name.
        if (p.keyName.find_first_of("\\,") != std::string::npos)
            r.Fail(n, r.Describe("key") + " must not hold a backslash or a comma");
        if (p.keyName.size() > kKeyNameMax)
            r.Fail(n, r.Describe("key") + " is longer than " + std::to_string(kKeyNameMax) +
                          " characters");
    }
    p.displayName = r.RequiredText("name");
    p.bodyFontFace = FontFace(r, "body_font", p.bodyFontFace);
    p.bodyTextColor = TextColor(r, "body_text_color", p.bodyTextColor);
    p.titleFontFace = FontFace(r, "title_font", p.titleFontFace);
    p.titleTextColor = TextColor(r, "title_text_color", p.titleTextColor);
    p.pageColor = SurfaceColor(r, "page_color", p.pageColor);
    p.buttonAreaColor = SurfaceColor(r, "button_area_color", p.buttonAreaColor);
    p.headerColor = SurfaceColor(r, "header_color", p.headerColor);
    p.welcomeUsesHeaderColor = r.Flag("welcome_uses_header_color", p.welcomeUsesHeaderColor);
    p.backgroundHasCaption = r.Flag("background_has_caption", p.backgroundHasCaption);
    p.previousInstall = PreviousInstall(r);
    p.launchProgramPath = r.OptionalText("launch").value_or(std::string());
    p.readmePath = r.OptionalText("readme").value_or(std::string());
    p.compactLayout = r.Flag("compact_layout", p.compactLayout);
    p.offerGroupOption = r.Flag("offer_group_option", p.offerGroupOption);
    p.offerDesktopOption = r.Flag("offer_desktop_option", p.offerDesktopOption);
    p.offerQuickLaunchOption = r.Flag("offer_quicklaunch_option", p.offerQuickLaunchOption);
    p.rebootRequired = r.Flag("reboot_required", p.rebootRequired);
    p.createUninstaller = r.Flag("create_uninstaller", p.createUninstaller);
    p.hideMakerLink = r.Flag("hide_maker_link", p.hideMakerLink);
    // hasAccentColor records whether the key was written. Unlike the body and title text colours,
    // the accent colour is reordered with SystemOrder.
    if (r.Find("accent_color")) {
        p.hasAccentColor = true;
        p.accentColor = SystemOrder(TextColor(r, "accent_color", 0));
    }
    r.RejectUnknownKeys();
    return p;
}

bool IsVariableNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

std::vector<ProjectVariable> ReadVariables(TableReader& r) {
    // The script keeps the order of the project file.
    std::vector<ProjectVariable> out;
    // InFileOrder keeps the order of the file. Names are stored with percent signs added, so a
    // duplicate is found by comparing "%name%" without case: "Dir" after "dir" fails at the second
    // one.
    for (const auto& [k, v] : r.InFileOrder()) {
        const std::string name(k->str());
        SourcePosition at = PositionOf(k->source());
        if (!std::all_of(name.begin(), name.end(), IsVariableNameChar))
            r.Fail(at, "variable name '" + name +
                           "' may hold only letters, digits, '_', '-' and '.' (the percent signs are added)");
        std::string value = r.Text(*v, name, true);
        for (const ProjectVariable& earlier : out)
            if (AnsiEqualNoCase(earlier.name, "%" + name + "%"))
                r.Fail(at, "variable '" + name + "' repeats " + earlier.name +
                               " (variable names ignore case)");
        out.push_back({"%" + name + "%", value, at});
    }
    return out;
}

ProjectFileGroup ReadFilesTable(TableReader& r, const std::filesystem::path& folder) {
    ProjectFileGroup g;
    // The group's place is its table's place.
    g.where = PositionOf(r.table().source());
    // destination is optional; when given, it must be non-empty, hold no comma and use
    // backslashes.
    if (const toml::node* n = r.Find("destination")) {
        g.destination = r.Text(*n, "destination");
        if (g.destination.empty()) r.Fail(*n, r.Describe("destination") + " must not be empty");
        if (g.destination.find(',') != std::string::npos)
            r.Fail(*n, r.Describe("destination") +
                           " must not hold a comma (the uninstall log could not record it)");
        if (g.destination.find('/') != std::string::npos)
            r.Fail(*n, r.Describe("destination") + " must use backslashes, not '/'");
    }
    r.Require("source");
    // Each source is resolved against the project folder, while written keeps the UTF-8 text as it
    // appears in the file.
    for (const auto& [text, node] : r.TextList("source", false)) {
        ProjectSource s;
        const std::string& utf8 = node->as_string()->get();
        s.written = utf8;
        s.path = folder / std::filesystem::path(utf8);
        s.where = PositionOf(node->source());
        g.sources.push_back(std::move(s));
    }
    g.overwriteMode = r.Choice("overwrite", {"always", "if-newer", "if-newer-or-same", "if-older", "never"},
                               g.overwriteMode);
    g.compareMode = r.Choice("compare", {"time", "version", "version-and-time"}, g.compareMode);
    g.shared = r.Flag("shared", g.shared);
    // Patterns use '/' between folders; a backslash is taken as one.
    for (auto& [text, node] : r.TextList("store", true)) {
        std::replace(text.begin(), text.end(), '\\', '/');
        g.storePatterns.push_back(text);
    }
    for (auto& [text, node] : r.TextList("exclude", true)) {
        std::replace(text.begin(), text.end(), '\\', '/');
        g.excludePatterns.push_back(text);
    }
    r.RejectUnknownKeys();
    return g;
}

// [languages]: the languages offered, each with its language file.
void ReadLanguages(TableReader& top, Project& project) {
    // Without [languages], English is the only language, and its code page becomes the project's.
    const toml::table* t = top.Table("languages", "[languages]");
    if (!t) {
        project.languages.push_back({LoadBuiltInLanguage("english")});
        project.codePage = project.languages[0].file.codePage;
        return;
    }
    TableReader r(top.file(), *t, "[languages]");
    r.Require("offer");
    for (const auto& [name, node] : r.TextList("offer", false)) {
        LanguageFile file;
        std::string utf8 = node->as_string()->get();
        // A name longer than five characters that ends in ".toml" is a language file relative to
        // the project folder, shown by its normalized path; any other name must be a built-in key.
        // Otherwise the error lists every built-in key.
        if (utf8.size() > 5 && utf8.substr(utf8.size() - 5) == ".toml") {
            std::filesystem::path path = project.folder / std::filesystem::path(utf8);
            std::error_code ec;
            if (!std::filesystem::exists(path, ec))
                r.Fail(*node, "language file '" + utf8 + "' not found");
            file = LoadLanguageFile(path, (project.folder / utf8).lexically_normal().string());
        } else if (IsBuiltInLanguage(utf8)) {
            file = LoadBuiltInLanguage(utf8);
        } else {
            std::string known;
            for (const std::string& k : BuiltInLanguageKeys()) known += (known.empty() ? "" : ", ") + k;
            r.Fail(*node, "unknown language '" + utf8 + "' in 'offer': expected one of " + known +
                              ", or the path of a language file ending in .toml");
        }
        // Each new language is compared with those already read, so a repeated key or language
        // index fails at the second entry.
        for (const ProjectLanguage& earlier : project.languages) {
            if (earlier.file.key == file.key)
                r.Fail(*node, "language '" + utf8 + "' is offered twice");
            if (earlier.file.index == file.index)
                r.Fail(*node, "language '" + utf8 + "' has the language index " + std::to_string(file.index) +
                                  " of '" + earlier.file.key + "'");
        }
        project.languages.push_back({std::move(file)});
    }
    project.chooseUserLanguage = r.Flag("choose_user_language", project.chooseUserLanguage);
    r.RejectUnknownKeys();
    // The first offered language sets the code page for the rest of the project.
    project.codePage = project.languages[0].file.codePage;
}

// [texts.LANGUAGE.GROUP]: the project's own texts, replacing or adding to
// those of the language files.
void ReadTextOverrides(TableReader& top, Project& project) {
    // Walks [texts.LANGUAGE] and then [texts.LANGUAGE.GROUP]. The language must be one the project
    // offers, the group is resolved by TextGroupByName, and each group is read in that language's
    // code page straight into its LanguageFile.
    const toml::table* t = top.Table("texts", "[texts.LANGUAGE.GROUP]");
    if (!t) return;
    TableReader texts(top.file(), *t, "[texts]");
    for (const auto& [k, v] : texts.InFileOrder()) {
        std::string key(k->str());
        texts.Find(key);
        auto lang = std::find_if(project.languages.begin(), project.languages.end(),
                                 [&](const ProjectLanguage& l) { return l.file.key == key; });
        if (lang == project.languages.end())
            texts.Fail(PositionOf(k->source()), "[texts." + key + "] names a language the project does not offer");
        const std::string name = "[texts." + key + "]";
        if (!v->is_table()) texts.Fail(*v, "'" + key + "' in [texts] must be a table, written " + name);
        TableReader groups(top.file(), *v->as_table(), name, lang->file.codePage);
        for (const auto& [gk, gv] : groups.InFileOrder()) {
            std::string groupName(gk->str());
            groups.Find(groupName);
            int group = TextGroupByName(groupName);
            if (group < 0)
                groups.Fail(PositionOf(gk->source()),
                            "unknown text group '" + groupName + "' in " + name +
                                ": expected a page name, uninstall, general, error or button");
            std::string tableName = "[texts." + key + "." + groupName + "]";
            if (!gv->is_table()) groups.Fail(*gv, "'" + groupName + "' in " + name + " must be a table, written " + tableName);
            TableReader r(top.file(), *gv->as_table(), tableName, lang->file.codePage);
            ReadTextGroup(r, uint8_t(group), lang->file);
        }
    }
}

// A text file of the project (licence, readme): UTF-8, converted to the
// project's code page with CR LF line breaks.
std::string ReadTextFile(TableReader& r, const std::string& tableName, const Project& project) {
    // file must be a non-empty string naming a regular file under the project folder.
    const toml::node& node = r.Require("file");
    std::string written = node.is_string() ? node.as_string()->get() : "";
    if (written.empty()) r.Fail(node, r.Describe("file") + " must name a file");
    std::filesystem::path path = project.folder / std::filesystem::path(written);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) r.Fail(node, tableName + " file '" + written + "' not found");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    // A failed read is reported unless file_size gives zero with no error, so an empty file is
    // read as empty text.
    if (!in || !(buffer << in.rdbuf()) || in.bad()) {
        if (std::filesystem::file_size(path, ec) != 0 || ec)
            r.Fail(node, "cannot read " + tableName + " file '" + written + "'");
    }
    std::string utf8 = buffer.str();
    // A leading UTF-8 byte order mark is dropped.
    if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) utf8.erase(0, 3);
    std::string out;
    size_t line = 1, start = 0;
    // The text is split at each LF, a trailing CR is dropped, each line is converted alone, and
    // the lines are joined with CR LF. For "a\nb\n" the lines are "a", "b" and "", so the result
    // is "a\r\nb\r\n"; an empty file gives "".
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        std::string one = utf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty() && one.back() == '\r') one.pop_back();
        std::string ansi, problem;
        // A NUL is refused before conversion, and errors name the line, counted from 1.
        if (one.find('\0') != std::string::npos) problem = "it holds a NUL character";
        else Utf8ToAnsi(one, ansi, problem, project.codePage);
        if (!problem.empty())
            r.Fail(node, tableName + " file '" + written + "', line " + std::to_string(line) + ": " + problem);
        out += ansi;
        if (end == std::string::npos) break;
        out += "\r\n";
        start = end + 1;
        ++line;
    }
    r.RejectUnknownKeys();
    return out;
}

// The variables every setup needs, for those the project does not define.
void AddDefaultVariables(Project& project, TableReader& productReader) {
    // Names are compared without case, so a project's "%product%" counts as %PRODUCT%.
    auto defined = [&](const char* name) {
        for (const ProjectVariable& v : project.variables)
            if (AnsiEqualNoCase(v.name, name)) return true;
        return false;
    };
    const ProductSettings& product = project.product;
    // Uses the display name as a folder name and fails at [product] name when EntryNameProblem
    // reports a problem.
    auto folderName = [&](const char* variable) {
        std::string problem = EntryNameProblem(product.displayName);
        if (!problem.empty())
            productReader.Fail(*productReader.table().get("name"),
                               "the product name cannot name the folder of " + std::string(variable) +
                                   " (" + problem + "); define " + variable + " in [variables]");
        return product.displayName;
    };
    if (!defined("%PRODUCT%")) project.variables.push_back({"%PRODUCT%", product.displayName, {}});
    if (!defined("%InstallPath%"))
        project.variables.push_back({"%InstallPath%", "<ProgramFiles>\\" + folderName("InstallPath"), {}});
    if (!defined("%ShortcutsGroup%")) {
        // Needed only where the Start menu folder is shown or used.
        bool needed = project.pages[8];
        for (const ProjectShortcut& s : project.shortcuts)
            needed = needed || MentionsShortcutsGroup(s);
        if (needed || EntryNameProblem(product.displayName).empty())
            project.variables.push_back({"%ShortcutsGroup%", folderName("ShortcutsGroup"), {}});
    }
    // An uninstaller file name is supplied only when an uninstaller is built.
    if (product.createUninstaller && !defined("%UninstallerFileName%"))
        project.variables.push_back({"%UninstallerFileName%", "uninstall.exe", {}});
}

// A variable whose value holds a comma cannot be used inside a field list:
// the setup expands it before it splits the fields.
void CheckVariablesInFields(const Project& project) {
    // Gathers the field-list text of every action, then fails on the first variable with a comma
    // in its value whose "%name%" appears, compared without case, in any of them.
    std::vector<std::string> fields;
    for (const ProjectShortcut& s : project.shortcuts) fields.push_back(ShortcutFields(s));
    for (const ProjectRegistryValue& v : project.registry) fields.push_back(RegistryFields(v));
    for (const ProjectIniEntry& e : project.iniEntries) fields.push_back(IniFields(e));
    for (const ProjectProgram& p : project.programs) fields.push_back(ProgramFields(p));
    for (const ProjectDllCall& c : project.dllCalls) fields.push_back(DllCallFields(c));
    for (const ProjectAssociation& a : project.associations) fields.push_back(AssociationFields(a));
    for (const ProjectCaption& c : project.background.captions) {
        std::string rest = CaptionFields(c);
        // Only the text after the second double quote, searched from index 1, is checked.
        fields.push_back(rest.substr(rest.find('"', 1) + 1));   // the quoted caption may hold commas
    }
    for (const ProjectVariable& v : project.variables) {
        if (v.value.find(',') == std::string::npos) continue;
        for (const std::string& f : fields)
            for (size_t i = 0; i + v.name.size() <= f.size(); ++i)
                if (AnsiEqualNoCase(std::string_view(f).substr(i, v.name.size()), v.name))
                    throw BuildError(LocatedMessage(
                        project.shownFile, v.where,
                        "the value of " + v.name + " holds a comma, but a field list uses the variable: " +
                            AnsiToUtf8(f, project.codePage)));
    }
}

}  // namespace

Project ParseProject(std::string_view text, const std::string& shownFile,
                     const std::filesystem::path& folder) {
    // The order below matters: each step relies on the settings read before it.
    toml::table root = ParseToml(text, shownFile);
    Project project;
    project.shownFile = shownFile;
    project.folder = folder;
    TableReader top(shownFile, root, "the project file");

    // The first language decides the code page of every other text.
    ReadLanguages(top, project);

    const toml::node* product = top.Find("product");
    if (!product) throw BuildError(LocatedMessage(shownFile, {1, 1}, "missing [product] table"));
    if (!product->is_table()) top.Fail(*product, "'product' must be a table");
    TableReader productReader(shownFile, *product->as_table(), "[product]", project.codePage);
    project.product = ReadProduct(productReader);

    if (const toml::table* vars = top.Table("variables", "[variables]")) {
        TableReader r(shownFile, *vars, "[variables]", project.codePage);
        project.variables = ReadVariables(r);
    }

    for (const toml::table* t : top.Tables("files")) {
        TableReader r(shownFile, *t, "[[files]]", project.codePage);
        project.groups.push_back(ReadFilesTable(r, folder));
    }

    if (const toml::table* t = top.Table("license", "[license]")) {
        TableReader r(shownFile, *t, "[license]", project.codePage);
        project.hasLicense = true;
        project.licenseText = ReadTextFile(r, "license", project);
    }
    if (const toml::table* t = top.Table("readme", "[readme]")) {
        TableReader r(shownFile, *t, "[readme]", project.codePage);
        project.hasReadme = true;
        project.readmeText = ReadTextFile(r, "readme", project);
    }

    ReadTextOverrides(top, project);
    // The directives are checked after the overrides, so the project's own texts are checked as
    // well.
    for (const ProjectLanguage& l : project.languages) CheckMessageDirectives(l.file);
    ReadActionSections(top, project);
    ReadPages(top, project);
    // Defaults come after the pages and actions because they consult pages[8] and the shortcuts;
    // the comma check follows so that default values are included.
    AddDefaultVariables(project, productReader);
    CheckVariablesInFields(project);
    // Top-level unknown keys are rejected last, after every section has been read.
    top.RejectUnknownKeys();
    return project;
}

Project LoadProject(const std::filesystem::path& file) {
    const std::string shown = file.string();
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw BuildError(shown + ": cannot read the project file: it is a folder");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw BuildError(shown + ": cannot open the project file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw BuildError(shown + ": cannot read the project file");
    std::filesystem::path folder = file.parent_path();
    // A bare file name has an empty parent, so "." is used and relative paths resolve against the
    // current folder.
    if (folder.empty()) folder = ".";
    return ParseProject(text.str(), shown, folder);
}
