// Languages and their texts: the language files shipped with the builder
// (builder/languages/*.toml, compiled in) or named by a project, each with
// its language index, its ANSI code page and its texts by group and index.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "build_error.h"

// Text groups: the pages 0 to 12 and the three message tables.
enum : uint8_t {
    kGroupUninstall = 12,
    kGroupGeneral = 0x60,
    kGroupError = 0x70,
    kGroupButton = 0x80,
};
constexpr int kWizardPageCount = 12;    // pages 0 to 11
constexpr uint16_t kLanguageIndexLimit = 98;   // the setup has tables for 0 to 97

// Names of the pages as the project and language files write them
// ("welcome"); pages 4, 5 and 7 have no dialog and are "page4" and so on.
const char* PageName(int page);
int PageByName(std::string_view name);   // -1 for no page

// Group names: the page names, "uninstall", "general", "error", "button".
const char* TextGroupName(uint8_t group);   // nullptr for no group
int TextGroupByName(std::string_view name); // -1 for no group

struct LanguageFile {
    std::string key;          // how a project names it: "english", or the file's stem
    std::string shownFile;    // for messages: builder/languages/english.toml
    std::string name;         // "English"
    uint16_t index = 0;       // the system's primary language identifier
    uint32_t codePage = 0;    // the Windows ANSI code page of its texts
    // (group, text index) -> ANSI text, with the file and place it was
    // written in (the language file, or a project's own texts).
    std::map<std::pair<uint8_t, uint8_t>, std::string> texts;
    struct Place {
        std::string file;
        SourcePosition where;
    };
    std::map<std::pair<uint8_t, uint8_t>, Place> places;
};

// The format directives of a message ("%s%s"), in order, without %% (a
// percent sign): the setup fills each %s with one argument, so a text must
// have those of English.
std::string FormatDirectives(std::string_view text);

// Throws BuildError, naming the text's place, when a message of the
// language has other format directives than the English one of its slot
// (none where English has no text).
void CheckMessageDirectives(const LanguageFile& language);

// Keys of the language files shipped with the builder, sorted.
std::vector<std::string> BuiltInLanguageKeys();
bool IsBuiltInLanguage(std::string_view key);

// Reads a language file; throws BuildError naming the file and line.
LanguageFile ParseLanguageFile(std::string_view text, const std::string& shownFile,
                               const std::string& key);
LanguageFile LoadBuiltInLanguage(const std::string& key);
LanguageFile LoadLanguageFile(const std::filesystem::path& file, const std::string& shownFile);

// The code page of a language index among the shipped languages (1252 for
// the others): used to show texts of a built setup.
uint32_t CodePageOfLanguage(uint16_t index);
// "German (7)", or the bare number for a language without a shipped file.
std::string LanguageLabel(uint16_t index);
