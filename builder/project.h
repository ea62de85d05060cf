// The project file: what a setup installs and how it looks, read from TOML.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "build_error.h"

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

// All texts below are ANSI (Windows-1252).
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
};

struct ProjectVariable {
    std::string name;     // with its percent signs: %InstallPath%
    std::string value;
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

struct Project {
    std::string shownFile;               // the project file's name in messages
    std::filesystem::path folder;        // sources are relative to it
    ProductSettings product;
    std::vector<ProjectVariable> variables;   // in project-file order
    std::vector<ProjectFileGroup> groups;     // in project-file order
};

// Reads and checks a project file; throws BuildError.
Project LoadProject(const std::filesystem::path& file);

// The same for project text already in memory.
Project ParseProject(std::string_view text, const std::string& shownFile,
                     const std::filesystem::path& folder);
