// The project file: what a setup installs and how it looks, read from TOML.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "build_error.h"
#include "languages.h"

// Colour words in the system's order (red in the lowest byte); these bits
// stand for a system colour instead.
constexpr uint32_t kSystemWindowColor = 0x02000000;
constexpr uint32_t kSystemButtonFaceColor = 0x01000000;

enum OverwriteMode : uint32_t {
    kOverwriteAlways = 0,
    kOverwriteIfNewer = 1,
    kOverwriteIfNewerOrSame = 2,
    kOverwriteIfOlder = 3,
    kOverwriteNever = 4,
};

enum CompareMode : uint32_t {
    kCompareTime = 0,
    kCompareVersion = 1,
    kCompareVersionAndTime = 2,
};

// Project-file words of the modes ("if-newer", "version-and-time"), or
// nullptr for a value without one.
const char* OverwriteModeWord(uint32_t mode);
const char* CompareModeWord(uint32_t mode);

// All texts below are ANSI, in the project's code page (that of its first
// language), unless said otherwise.
struct ProductSettings {
    std::string keyName;                   // names the uninstall registry key
    std::string displayName;
    std::string bodyFontFace = "Tahoma";
    uint32_t bodyTextColor = 0x000000;     // 0xRRGGBB
    std::string titleFontFace = "Tahoma";
    uint32_t titleTextColor = 0x000000;    // 0xRRGGBB
    uint32_t pageColor = kSystemWindowColor;             // system order
    uint32_t buttonAreaColor = kSystemButtonFaceColor;   // system order
    uint32_t headerColor = kSystemWindowColor;           // system order
    bool welcomeUsesHeaderColor = false;
    bool backgroundHasCaption = false;
    std::string previousInstall;           // "root,key path,value name" or empty
    std::string launchProgramPath;
    std::string readmePath;
    bool compactLayout = false;
    bool offerGroupOption = false;
    bool offerDesktopOption = false;
    bool offerQuickLaunchOption = false;
    bool rebootRequired = false;
    bool createUninstaller = true;
    bool hideMakerLink = false;
    bool hasAccentColor = false;           // type 8 is written only when set
    uint32_t accentColor = 0;              // system order
};

struct ProjectVariable {
    std::string name;     // with its percent signs: %InstallPath%
    std::string value;
    SourcePosition where; // none for the builder's own defaults
};

struct ProjectSource {
    std::filesystem::path path;   // resolved against the project's folder
    std::string written;          // as the project file writes it (UTF-8)
    SourcePosition where;
};

struct ProjectFileGroup {
    std::string destination = "%InstallPath%";
    uint32_t overwriteMode = kOverwriteAlways;
    uint32_t compareMode = kCompareTime;
    bool shared = false;
    std::vector<ProjectSource> sources;
    std::vector<std::string> storePatterns;     // ANSI globs
    std::vector<std::string> excludePatterns;   // ANSI globs
    SourcePosition where;
};

// Shell show commands of shortcuts.
enum : uint32_t { kShowNormal = 1, kShowMaximized = 3, kShowMinimized = 7 };

struct ProjectShortcut {
    std::string link;             // the .lnk file to create
    std::string target;
    std::string arguments;
    std::string workingFolder;    // empty: the installation folder
    std::string iconFile;
    int32_t iconIndex = 0;
    uint32_t showCommand = kShowNormal;
    uint32_t hotKey = 0;          // low byte virtual key, high byte modifier flags
    bool shared = false;
};

// Registry roots in the system's order, as the setup numbers them.
const char* RegistryRootName(uint32_t root);   // "HKLM", or nullptr
enum RegistryValueType : uint32_t {
    kRegistryString = 1,
    kRegistryExpandable = 2,
    kRegistryBinary = 3,
    kRegistryDword = 4,
    kRegistryMultiString = 7,
};
const char* RegistryTypeWord(uint32_t type);   // "expandable", or nullptr

struct ProjectRegistryValue {
    uint32_t root = 0;
    std::string keyPath;
    std::string valueName;        // empty: the key's default value
    uint32_t valueType = kRegistryString;
    std::string data;             // as the setup reads it: hex digits, a number, texts joined by '|'
};

struct ProjectIniEntry {
    std::string file;
    std::string section;
    std::string key;              // empty: the whole section is deleted
    std::string value;            // empty: the key is deleted
    bool append = false;
};

// Stages of programs and DLL calls: -1 the uninstallation, 0 before the
// wizard, n from 1 to 12 when page n - 1 is left.
constexpr int32_t kStageUninstall = -1;
constexpr int32_t kStageBeforeWizard = 0;
constexpr int32_t kStageAfterInstall = 11;   // page 10, the progress page
std::string StageWord(int32_t stage);        // "after-install"

enum : uint32_t { kLaunchShowNormal = 0, kLaunchShowMinimized = 1, kLaunchShowMaximized = 2 };

struct ProjectProgram {
    std::string verb;             // "open", or the program to start
    std::string file;             // the file to open, or the program's arguments
    std::string workingFolder;
    int32_t stage = kStageAfterInstall;
    bool wait = true;
    bool once = true;
    uint32_t showMode = kLaunchShowNormal;
};

struct ProjectDllCall {
    std::string dll;
    std::string function;
    std::string argument1;
    std::string argument2;
    int32_t stage = kStageAfterInstall;
    bool once = true;
    bool hasErrorValue = false;
    int32_t errorValue = 0;
};

struct ProjectAssociation {
    std::string extension;        // ".ext"
    std::string className;
    std::string contentType;
    std::string description;
    std::string infoTip;
    std::string command;
    std::string iconFile;
    int32_t iconIndex = 0;
};

struct ProjectRequirements {
    bool present = false;
    std::string windows;          // tokens as the setup spells them; empty: none
    std::string directX;
    std::string internetExplorer;
    std::string access;
    bool admin = false;
};

struct ProjectCaption {
    std::string text;             // may hold commas, never a double quote
    bool fromRight = false;
    bool fromBottom = false;
    uint32_t x = 0, y = 0;        // pixels from those edges
    std::string fontFace;         // empty: Tahoma
    uint32_t fontSize = 0;        // points; 0: 12
    uint32_t charWidth = 0;       // 0: the font's own
    uint32_t weight = 0;          // hundreds; 0: 4 (normal)
    bool italic = false;
    bool underline = false;
    uint32_t color = 0xFFFFFF;    // 0xRRGGBB
    uint32_t shadowOffset = 0;    // pixels; 0: no shadow
    uint32_t shadowColor = 0;     // 0xRRGGBB
};

struct ProjectBackground {
    bool present = false;
    uint32_t topColor = 0;        // 0xRRGGBB, or a system-colour bit
    uint32_t bottomColor = 0;
    std::vector<ProjectCaption> captions;
};

// One language the setup offers, with its texts after the project's
// overrides (ANSI in the language's code page).
struct ProjectLanguage {
    LanguageFile file;
};

struct Project {
    std::string shownFile;               // the project file's name in messages
    std::filesystem::path folder;        // sources are relative to it
    uint32_t codePage = 1252;   // of the first language
    ProductSettings product;
    std::vector<ProjectVariable> variables;   // in project-file order, then the builder's defaults
    std::vector<ProjectFileGroup> groups;     // in project-file order
    bool pages[kWizardPageCount] = {};        // which wizard pages are shown
    bool hasLicense = false;
    std::string licenseText;             // CR LF line breaks
    bool hasReadme = false;
    std::string readmeText;
    std::vector<ProjectLanguage> languages;   // the first is the default
    bool chooseUserLanguage = true;
    ProjectBackground background;
    std::vector<ProjectShortcut> shortcuts;
    std::vector<ProjectRegistryValue> registry;
    std::vector<ProjectIniEntry> iniEntries;
    std::vector<ProjectProgram> programs;
    std::vector<ProjectDllCall> dllCalls;
    std::vector<ProjectAssociation> associations;
    ProjectRequirements requirements;
};

// Reads and checks a project file; throws BuildError.
Project LoadProject(const std::filesystem::path& file);

// The same for project text already in memory.
Project ParseProject(std::string_view text, const std::string& shownFile,
                     const std::filesystem::path& folder);
