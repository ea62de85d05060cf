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

    // Run-time flags
    uint8_t noErrors;

    char scratch[kTextBufferSize];     // formatting and locale names
};

extern InstallerState g;

// Sets the start values of every member (the record itself is zero at load).
void InitInstallerState();
