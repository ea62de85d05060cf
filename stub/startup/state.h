// InstallerState: the one process-wide record of settings, texts, lists,
// handles and run-time flags. Handles are kept as plain pointers so that the
// platform-free code (and its host tests) can share this record.
#pragma once
#include <stdint.h>
#include "package.h"
#include "textlist.h"

constexpr int kLanguageSlots = 98;    // language indexes 0 to 97
constexpr int kPageCount = 13;        // 0 to 11 wizard pages, 12 uninstaller texts
constexpr int kMaxCommandArgs = 10;
constexpr int kTextBufferSize = 32767;

typedef void* Handle;

struct WizardPage {
    uint8_t enabled;
    uint32_t dialogId;
    TextList* texts[kLanguageSlots];
    TextList* exitLaunches;
    TextList* exitDllCalls;
};

struct InstallerState {
    // Start-up
    Handle moduleInstance;
    Handle selfFile;                   // own executable, read-only
    char* modulePath;
    char* moduleFolder;
    char* tempFolder;
    char* commandLineCopy;
    char* commandArgs[kMaxCommandArgs];
    int32_t commandArgCount;
    int32_t silentMode;
    Handle uninstallDoneEvent;
    Handle installDoneEvent;
    Handle runEvent;
    Handle threadToken;
    Handle dialogOwner;
    Handle frameWindow;
    int32_t wizardExitPage;
    char* setupCaption;

    // Package and script
    StubHeader stubHeader;
    PackageHeader packageHeader;
    uint8_t* scriptBuffer;
    uint32_t scriptSize;
    uint8_t* scriptCursor;

    // Languages and texts
    uint16_t currentLanguage;
    uint16_t languageCount;
    TextList* languageList;            // values, not texts
    TextList* languageNames;
    TextList* generalMessages[kLanguageSlots];   // group 0x60
    TextList* errorMessages[kLanguageSlots];     // group 0x70
    TextList* buttonCaptions[kLanguageSlots];    // group 0x80
    WizardPage pages[kPageCount];

    // Variables and folder macros
    TextList* variableNames;
    TextList* variableValues;
    TextList* folderMacroValues;

    // Record lists
    TextList* splitFields;
    TextList* shortcutList;
    TextList* registryList;
    TextList* iniList;
    TextList* associationList;
    TextList* captionList;
    TextList* startLaunchList;
    TextList* startDllCallList;
    TextList* uninstallLaunchList;
    TextList* uninstallDllCallList;

    // Look
    int32_t gradientSteps;
    uint32_t accentColor;
    int32_t screenDpi;
    // Drawing objects of the wizard and the uninstaller's dialog (look.h)
    Handle wizardPalette;
    Handle bodyFont;
    Handle titleFont;
    Handle headerBrush;
    Handle accentBrush;
    Handle accentPen;
    Handle pageBrush;
    Handle buttonAreaBrush;
    int32_t bandBottomWidth;
    int32_t bandTopWidth;

    // Wizard (frame, pages, background window)
    int32_t currentPage;
    int32_t previousPage;
    int32_t headerHeight;
    int32_t buttonAreaHeight;
    int32_t languageComboIndex;
    Handle pageWindow;
    Handle backgroundWindow;
    Handle installThreadHandle;
    uint32_t installThreadId;

    // Uninstaller
    char* logFilePath;

    // Run-time flags
    uint8_t noErrors;

    // Product, look and requirements from the script (filled by the record handlers)
    char* productKeyName;              // owned texts (released by DestroyStateLists)
    char* productDisplayName;
    char* launchProgramPath;
    char* readmePath;
    char* licenseText;
    char* readmeText;
    char* minWindows;                  // requirement tokens as written; "" = none
    char* minDirectX;
    char* minInternetExplorer;
    char* minAccess;
    char bodyFontFace[32];
    char titleFontFace[32];
    uint32_t bodyTextColor;            // colours in the system's order (red lowest)
    uint32_t titleTextColor;
    uint32_t pageColor;
    uint32_t buttonAreaColor;
    uint32_t headerColor;
    uint32_t gradientTopColor;
    uint32_t gradientBottomColor;
    uint32_t layoutOffset;             // 20 with the alternative dialog templates
    uint8_t welcomeUsesHeaderColor;
    uint8_t backgroundHasCaption;
    uint8_t backgroundEnabled;
    uint8_t launchChosen;
    uint8_t readmeChosen;
    uint8_t offerGroupOption;
    uint8_t offerDesktopOption;
    uint8_t offerQuickLaunchOption;
    uint8_t rebootRequired;
    uint8_t rebootWanted;
    uint8_t createUninstaller;
    uint8_t hideMakerLink;
    uint8_t hasGroupShortcuts;
    uint8_t createGroup;
    uint8_t hasDesktopShortcuts;
    uint8_t createDesktopShortcuts;
    uint8_t hasQuickLaunchShortcuts;
    uint8_t createQuickLaunchShortcuts;
    uint8_t adminRequired;

    // The machine, measured at start-up (system services)
    int32_t windowsVersion;            // WindowsVersionCode (detection.h)
    int32_t ieVersion;                 // Internet Explorer index 0 to 20
    int32_t directXVersion;            // 0x000 to 0x900
    int32_t accessVersion;             // 0 to 7
    uint8_t isWindowsNT;               // refreshed by every IsWindowsNT
    uint8_t isAdministrator;
    const char* missingWindowsName;    // name of the unmet demand, set by CheckRequirements
    const char* missingIeName;
    const char* missingDirectXName;
    const char* missingAccessName;

    // Install engine and log replay (lists made on first use by the engine)
    TextList* logLines;                // the uninstall log, each line ending in "\n"
    TextList* pendingTemps;            // PendingReplacement: temporary file,
    TextList* pendingTargets;          //   where it belongs,
    TextList* pendingShared;           //   "1" for a shared group, else "0"
    TextList* rebootDeletions;         // files the replay could not delete
    TextList* leftoverFolders;         // folders the replay found not empty
    char* tempLogPath;                 // the temporary log a rollback replays
    char* logBody;                     // first body line of the log being replayed
    uint8_t filesInUse;
    uint8_t removeAllShared;

    char scratch[kTextBufferSize];     // formatting and locale names
};

extern InstallerState g;

// Sets the start values of every member (the record itself is zero at load).
void InitInstallerState();

// Creates every list of InstallerState (start-up step 0 in the stub; the host
// tests and fuzzers call it too); splitFields and languageList are kept when
// step 0 has made them already. False when a list could not be made.
bool CreateStateLists();
// Destroys every list and releases the texts the script records own.
void DestroyStateLists();
