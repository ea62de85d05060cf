#include "project.h"

#include <toml++/toml.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "ansi.h"

std::string LocatedMessage(const std::string& file, SourcePosition where, const std::string& message) {
    if (!where.line) return file + ": " + message;
    return file + ":" + std::to_string(where.line) + ":" + std::to_string(where.column) + ": " +
           message;
}

const char* OverwriteModeWord(uint32_t mode) {
    static const char* const kWords[] = {"always", "if-newer", "if-newer-or-same", "if-older",
                                         "never"};
    return mode < 5 ? kWords[mode] : nullptr;
}

const char* CompareModeWord(uint32_t mode) {
    static const char* const kWords[] = {"time", "version", "version-and-time"};
    return mode < 3 ? kWords[mode] : nullptr;
}

namespace {

constexpr size_t kFaceMax = 31;        // the setup's face buffers hold 31 characters
constexpr size_t kKeyNameMax = 255;    // longest registry key name

SourcePosition PositionOf(const toml::source_region& r) {
    return SourcePosition{uint32_t(r.begin.line), uint32_t(r.begin.column)};
}

// Reads the keys of one table, remembers which were asked for, and reports
// the first key nobody asked for.
class TableReader {
public:
    TableReader(const std::string& file, const toml::table& table, std::string name)
        : file_(file), table_(table), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }
    const toml::table& table() const { return table_; }

    [[noreturn]] void Fail(SourcePosition where, const std::string& message) const {
        throw BuildError(LocatedMessage(file_, where, message));
    }
    [[noreturn]] void Fail(const toml::node& node, const std::string& message) const {
        Fail(PositionOf(node.source()), message);
    }

    const toml::node* Find(std::string_view key) {
        if (std::find(known_.begin(), known_.end(), key) == known_.end()) known_.emplace_back(key);
        return table_.get(key);
    }

    // What the key's value must be, for messages: "'shared' in [[files]]".
    std::string Describe(std::string_view key) const {
        std::string s = "'";   // built piece by piece: g++ 12 warns wrongly about a + chain here
        s += key;
        s += "' in ";
        s += name_;
        return s;
    }

    const toml::node& Require(std::string_view key) {
        const toml::node* n = Find(key);
        if (!n) Fail(PositionOf(table_.source()), name_ + " lacks the required key '" + std::string(key) + "'");
        return *n;
    }

    // A string converted to ANSI; NUL and, unless allowed, control characters
    // are refused.
    std::string Text(const toml::node& node, std::string_view key, bool allowControls = false) const {
        const auto* s = node.as_string();
        if (!s) Fail(node, Describe(key) + " must be a string");
        std::string ansi, problem;
        if (!Utf8ToAnsi(s->get(), ansi, problem)) Fail(node, Describe(key) + ": " + problem);
        for (char c : ansi) {
            unsigned char u = static_cast<unsigned char>(c);
            if (!u || (!allowControls && u < 0x20))
                Fail(node, Describe(key) + " must not hold control characters");
        }
        return ansi;
    }

    std::optional<std::string> OptionalText(std::string_view key, bool allowControls = false) {
        const toml::node* n = Find(key);
        if (!n) return std::nullopt;
        return Text(*n, key, allowControls);
    }

    std::string RequiredText(std::string_view key) {
        const toml::node& n = Require(key);
        std::string t = Text(n, key);
        if (t.empty()) Fail(n, Describe(key) + " must not be empty");
        return t;
    }

    bool Flag(std::string_view key, bool fallback) {
        const toml::node* n = Find(key);
        if (!n) return fallback;
        const auto* b = n->as_boolean();
        if (!b) Fail(*n, Describe(key) + " must be true or false");
        return b->get();
    }

    // One of the words, as its index; fallback when the key is absent.
    uint32_t Choice(std::string_view key, std::initializer_list<const char*> words, uint32_t fallback) {
        const toml::node* n = Find(key);
        if (!n) return fallback;
        std::string value = Text(*n, key);
        uint32_t i = 0;
        for (const char* w : words) {
            if (value == w) return i;
            ++i;
        }
        Fail(*n, "bad value '" + AnsiToUtf8(value) + "' for " + Describe(key) + ": expected " +
                     JoinWords(words));
    }

    // A string or a list of strings, each with its node.
    std::vector<std::pair<std::string, const toml::node*>> TextList(std::string_view key,
                                                                  bool allowEmptyList) {
        std::vector<std::pair<std::string, const toml::node*>> out;
        const toml::node* n = Find(key);
        if (!n) return out;
        if (const auto* a = n->as_array()) {
            if (a->empty() && !allowEmptyList) Fail(*n, Describe(key) + " must not be an empty list");
            for (const toml::node& e : *a) {
                if (!e.is_string()) Fail(e, Describe(key) + " must be a string or a list of strings");
                out.emplace_back(Text(e, key), &e);
            }
        } else if (n->is_string()) {
            out.emplace_back(Text(*n, key), n);
        } else {
            Fail(*n, Describe(key) + " must be a string or a list of strings");
        }
        for (const auto& [text, node] : out)
            if (text.empty()) Fail(*node, Describe(key) + " must not hold an empty string");
        return out;
    }

    void RejectUnknownKeys() const {
        const toml::key* first = nullptr;
        for (auto&& [k, v] : table_) {
            if (std::find(known_.begin(), known_.end(), k.str()) != known_.end()) continue;
            if (!first || Before(k.source(), first->source())) first = &k;
        }
        if (!first) return;
        const std::vector<std::string>& keys = known_;
        std::string list;
        for (size_t i = 0; i < keys.size(); ++i) list += (i ? ", " : "") + keys[i];
        Fail(PositionOf(first->source()), "unknown key '" + std::string(first->str()) + "' in " +
                                              name_ + " (known keys: " + list + ")");
    }

    static bool Before(const toml::source_region& a, const toml::source_region& b) {
        return a.begin.line != b.begin.line ? a.begin.line < b.begin.line
                                            : a.begin.column < b.begin.column;
    }

private:
    static std::string JoinWords(std::initializer_list<const char*> words) {
        std::string s;
        size_t i = 0, n = words.size();
        for (const char* w : words) {
            if (i) s += i + 1 == n ? " or " : ", ";
            s += w;
            ++i;
        }
        return s;
    }

    const std::string& file_;
    const toml::table& table_;
    std::string name_;
    std::vector<std::string> known_;
};

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "#RRGGBB" as 0xRRGGBB.
std::optional<uint32_t> ParseHexColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    for (size_t i = 1; i < 7; ++i)
        if (!IsHexDigit(text[i])) return std::nullopt;
    return uint32_t(std::stoul(text.substr(1), nullptr, 16));
}

uint32_t SystemOrder(uint32_t rrggbb) {
    return (rrggbb >> 16 & 0xFF) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
}

// A text colour: "#RRGGBB", kept as 0xRRGGBB.
uint32_t TextColor(TableReader& r, std::string_view key, uint32_t fallback) {
    const toml::node* n = r.Find(key);
    if (!n) return fallback;
    auto c = ParseHexColor(r.Text(*n, key));
    if (!c) r.Fail(*n, r.Describe(key) + " must be a colour written #RRGGBB");
    return *c;
}

// A surface colour: "#RRGGBB" or a system colour, in the system's order.
uint32_t SurfaceColor(TableReader& r, std::string_view key, uint32_t fallback) {
    const toml::node* n = r.Find(key);
    if (!n) return fallback;
    std::string t = r.Text(*n, key);
    if (t == "window") return kSystemWindowColor;
    if (t == "button-face") return kSystemButtonFaceColor;
    auto c = ParseHexColor(t);
    if (!c) r.Fail(*n, r.Describe(key) + " must be \"window\", \"button-face\" or a colour written #RRGGBB");
    return SystemOrder(*c);
}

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

constexpr const char* kRootKeyNames[] = {"HKCR", "HKCU", "HKLM", "HKU", "HKPD", "HKCC", "HKDD"};

bool IsRootKeyName(const std::string& name) {
    for (const char* k : kRootKeyNames)
        if (AnsiEqualNoCase(name, k)) return true;
    return false;
}

std::string PreviousInstall(TableReader& product) {
    const std::string key = "previous_install";
    const toml::node* n = product.Find(key);
    if (!n) return {};
    std::string root, path, value;
    const toml::node* rootNode = n;
    if (const auto* t = n->as_table()) {
        // { root = "HKLM", key = "Software\\X", value = "InstallPath" }
        TableReader r(product.file(), *t, "[product.previous_install]");
        rootNode = &r.Require("root");
        root = r.RequiredText("root");
        path = r.RequiredText("key");
        value = r.OptionalText("value").value_or(std::string());
        r.RejectUnknownKeys();
    } else {
        // "HKLM,Software\\X,InstallPath"
        std::string text = product.Text(*n, key);
        size_t a = text.find(','), b = a == std::string::npos ? a : text.find(',', a + 1);
        if (b == std::string::npos || text.find(',', b + 1) != std::string::npos)
            product.Fail(*n, product.Describe(key) +
                                 " must be written \"ROOT,key path,value name\" (three fields)");
        root = text.substr(0, a);
        path = text.substr(a + 1, b - a - 1);
        value = text.substr(b + 1);
    }
    if (!IsRootKeyName(root))
        product.Fail(*rootNode, product.Describe(key) + ": unknown registry root '" +
                                    AnsiToUtf8(root) +
                                    "': expected HKCR, HKCU, HKLM, HKU, HKPD, HKCC or HKDD");
    if (path.empty()) product.Fail(*n, product.Describe(key) + ": the key path is empty");
    if ((path + value).find(',') != std::string::npos)
        product.Fail(*n, product.Describe(key) +
                             ": the key path and value name must not hold a comma");
    return root + "," + path + "," + value;
}

ProductSettings ReadProduct(TableReader& r) {
    ProductSettings p;
    p.keyName = r.RequiredText("key");
    {
        const toml::node& n = *r.table().get("key");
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
    r.RejectUnknownKeys();
    return p;
}

bool IsVariableNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

std::vector<ProjectVariable> ReadVariables(TableReader& r) {
    // Keys come back sorted; the script keeps the order of the project file.
    std::vector<std::pair<const toml::key*, const toml::node*>> items;
    for (auto&& [k, v] : r.table()) items.emplace_back(&k, &v);
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return TableReader::Before(a.first->source(), b.first->source());
    });
    std::vector<ProjectVariable> out;
    for (const auto& [k, v] : items) {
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
        out.push_back({"%" + name + "%", value});
    }
    return out;
}

ProjectFileGroup ReadFilesTable(TableReader& r, const std::filesystem::path& folder) {
    ProjectFileGroup g;
    g.where = PositionOf(r.table().source());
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

}  // namespace

Project ParseProject(std::string_view text, const std::string& shownFile,
                     const std::filesystem::path& folder) {
    toml::table root;
    try {
        root = toml::parse(text, shownFile);
    } catch (const toml::parse_error& e) {
        throw BuildError(LocatedMessage(shownFile, PositionOf(e.source()), std::string(e.description())));
    }
    Project project;
    project.shownFile = shownFile;
    project.folder = folder;
    TableReader top(shownFile, root, "the project file");

    const toml::node* product = top.Find("product");
    if (!product) throw BuildError(LocatedMessage(shownFile, {1, 1}, "missing [product] table"));
    if (!product->is_table()) top.Fail(*product, "'product' must be a table");
    TableReader productReader(shownFile, *product->as_table(), "[product]");
    project.product = ReadProduct(productReader);

    if (const toml::node* vars = top.Find("variables")) {
        if (!vars->is_table()) top.Fail(*vars, "'variables' must be a table");
        TableReader r(shownFile, *vars->as_table(), "[variables]");
        project.variables = ReadVariables(r);
    }

    if (const toml::node* files = top.Find("files")) {
        const auto* list = files->as_array();
        if (!list || !list->is_array_of_tables())
            top.Fail(*files, "'files' must be a list of tables, written [[files]]");
        for (const toml::node& item : *list) {
            TableReader r(shownFile, *item.as_table(), "[[files]]");
            project.groups.push_back(ReadFilesTable(r, folder));
        }
    }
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
    if (folder.empty()) folder = ".";
    return ParseProject(text.str(), shown, folder);
}
