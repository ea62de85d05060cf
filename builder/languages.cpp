/*
 * Loads language files, either embedded in the builder or read from disk, and parses their TOML
 * into a LanguageFile. A LanguageFile holds a name, a language index, a code page, and texts keyed
 * by group and text number, each with the file position it came from. Groups are named through
 * kPageNames plus four extra groups. The built-in files are parsed once, when first needed, to
 * answer code page and label lookups by index, and English is the reference for which % directives
 * each message may hold.
 */
#include "languages.h"

#include <fstream>
#include <sstream>

#include "language_files.h"
#include "toml_reader.h"

namespace {

// The index in this array is the page number; PageName, PageByName and the page text groups all
// rely on it.
constexpr const char* kPageNames[kWizardPageCount] = {
    "language", "welcome", "license", "readme", "page4", "page5",
    "destination", "page7", "start_menu", "ready", "progress", "finish",
};

const EmbeddedLanguageFile* FindEmbedded(std::string_view key) {
    for (size_t i = 0; i < kEmbeddedLanguageFileCount; ++i)
        if (key == kEmbeddedLanguageFiles[i].key) return &kEmbeddedLanguageFiles[i];
    return nullptr;
}

// Accepts 1 to 3 decimal digits with a value of at most 255: "7" and "007" both give 7, while
// "256" and "-1" are rejected.
bool ParseTextIndex(std::string_view s, uint8_t& index) {
    if (s.empty() || s.size() > 3) return false;
    unsigned v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + unsigned(c - '0');
    }
    if (v > 255) return false;
    index = uint8_t(v);
    return true;
}

}  // namespace

const char* PageName(int page) { return page >= 0 && page < kWizardPageCount ? kPageNames[page] : nullptr; }

int PageByName(std::string_view name) {
    for (int i = 0; i < kWizardPageCount; ++i)
        if (name == kPageNames[i]) return i;
    return -1;
}

const char* TextGroupName(uint8_t group) {
    if (group < kWizardPageCount) return kPageNames[group];
    switch (group) {
        case kGroupUninstall: return "uninstall";
        case kGroupGeneral: return "general";
        case kGroupError: return "error";
        case kGroupButton: return "button";
    }
    return nullptr;
}

int TextGroupByName(std::string_view name) {
    // Lists the page numbers 0 to 11 by hand beside the extra groups; they match the twelve
    // entries of kPageNames.
    for (int g : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, int(kGroupUninstall), int(kGroupGeneral),
                  int(kGroupError), int(kGroupButton)})
        if (name == TextGroupName(uint8_t(g))) return g;
    return -1;
}

void ReadTextGroup(TableReader& r, uint8_t group, LanguageFile& into) {
    // Walks the keys in file order, so when two keys name the same text number, such as "7" and
    // "07", the later one wins.
    for (const auto& [k, v] : r.InFileOrder()) {
        std::string key(k->str());
        r.Find(key);
        uint8_t index;
        if (!ParseTextIndex(key, index))
            r.Fail(PositionOf(k->source()),
                   "text key '" + key + "' in " + r.name() + " must be a text number from 0 to 255");
        std::string text = r.Text(*v, key, true);
        auto slot = std::make_pair(group, index);
        // An empty text removes any text already in the slot together with its place, which keeps
        // texts and places in step; CheckMessageDirectives relies on each text having a place.
        if (text.empty()) {
            into.texts.erase(slot);
            into.places.erase(slot);
        } else {
            into.texts[slot] = text;
            into.places[slot] = {r.file(), PositionOf(v->source())};
        }
    }
}

std::vector<std::string> BuiltInLanguageKeys() {
    std::vector<std::string> keys;
    for (size_t i = 0; i < kEmbeddedLanguageFileCount; ++i) keys.emplace_back(kEmbeddedLanguageFiles[i].key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool IsBuiltInLanguage(std::string_view key) { return FindEmbedded(key) != nullptr; }

LanguageFile ParseLanguageFile(std::string_view text, const std::string& shownFile, const std::string& key) {
    toml::table root = ParseToml(text, shownFile);
    TableReader top(shownFile, root, "the language file");
    LanguageFile f;
    f.key = key;
    f.shownFile = shownFile;
    f.name = top.RequiredText("name");
    top.Require("index");
    f.index = uint16_t(top.Integer("index", 0, 0, kLanguageIndexLimit - 1));
    const toml::node& cpNode = top.Require("code_page");
    // code_page is first read as any 16-bit value, so that an unsupported one gets its own message
    // pointing at the key.
    f.codePage = uint32_t(top.Integer("code_page", 0, 0, 65535));
    if (!IsSupportedCodePage(f.codePage))
        top.Fail(cpNode, "'code_page' in the language file must be a Windows ANSI code page from 1250 to 1258");
    // The code page is known before the groups are read, because each group's reader is given it.
    for (const auto& [k, v] : top.InFileOrder()) {
        std::string name(k->str());
        int group = TextGroupByName(name);
        if (group < 0) continue;   // reported as an unknown key below
        const toml::table* t = top.Table(name, "[" + name + "]");
        TableReader r(shownFile, *t, "[" + name + "]", f.codePage);
        ReadTextGroup(r, uint8_t(group), f);
    }
    // Runs after the loop, so the keys skipped there are reported here.
    top.RejectUnknownKeys();
    return f;
}

LanguageFile LoadBuiltInLanguage(const std::string& key) {
    const EmbeddedLanguageFile* e = FindEmbedded(key);
    if (!e) throw BuildError("no language file named '" + key + "' is shipped with the builder");
    return ParseLanguageFile(e->text, std::string("builder/languages/") + e->key + ".toml", key);
}

LanguageFile LoadLanguageFile(const std::filesystem::path& file, const std::string& shownFile) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw BuildError(shownFile + ": cannot read the language file: it is a folder");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw BuildError(shownFile + ": cannot open the language file");
    std::ostringstream text;
    text << in.rdbuf();
    // The key is the file name without its extension: "french.toml" gives "french".
    return ParseLanguageFile(text.str(), shownFile, file.stem().string());
}

namespace {

const std::vector<LanguageFile>& BuiltInLanguages() {
    // Parsed once, on the first call, in sorted key order; an error in an embedded file throws
    // from that call.
    static const std::vector<LanguageFile> all = [] {
        std::vector<LanguageFile> v;
        for (const std::string& key : BuiltInLanguageKeys()) v.push_back(LoadBuiltInLanguage(key));
        return v;
    }();
    return all;
}

}  // namespace

// The first built-in language with this index gives the code page; an index that no built-in
// language has gets Windows-1252.
uint32_t CodePageOfLanguage(uint16_t index) {
    for (const LanguageFile& f : BuiltInLanguages())
        if (f.index == index) return f.codePage;
    return kWesternCodePage;
}

std::string LanguageLabel(uint16_t index) {
    for (const LanguageFile& f : BuiltInLanguages())
        if (f.index == index) return f.name + " (" + std::to_string(index) + ")";
    return std::to_string(index);
}

// Keeps each '%' together with the character after it, in order, and drops "%%": "%s of %d%%"
// gives "%s%d". A lone '%' at the end is kept by itself.
std::string FormatDirectives(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '%') {
            if (text.substr(i, 2) != "%%") out += text.substr(i, 2);   // %% takes no argument
            ++i;
        }
    return out;
}

void CheckMessageDirectives(const LanguageFile& language) {
    // Loaded once and reused for every language checked.
    static const LanguageFile english = LoadBuiltInLanguage("english");
    for (const auto& [slot, text] : language.texts) {
        // Only groups numbered kGroupGeneral and above are checked.
        if (slot.first < kGroupGeneral) continue;   // page texts hold variables, not directives
        auto it = english.texts.find(slot);
        // A slot that English lacks must hold no directive. Directives must match in order, so "%d
        // %s" checked against "%s %d" fails.
        std::string want = it == english.texts.end() ? "" : FormatDirectives(it->second);
        std::string have = FormatDirectives(text);
        if (have == want) continue;
        const LanguageFile::Place& place = language.places.at(slot);
        throw BuildError(LocatedMessage(
            place.file, place.where,
            std::string(TextGroupName(slot.first)) + " message " + std::to_string(slot.second) + " of " +
                language.name + " must hold " + (want.empty() ? std::string("no % directive") : "the directives " + want) +
                ", as in English, where it holds " + (have.empty() ? std::string("none") : have) +
                " (the setup fills each %s with one argument; write %% for a percent sign)"));
    }
}
