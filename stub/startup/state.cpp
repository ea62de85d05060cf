// The one InstallerState. It lives in zero-filled static storage (the stub has
// no run-time start-up code, so nothing here may need a constructor); the
// members whose start value is not zero are set by InitInstallerState.
#include "state.h"
#include "heap.h"

#if defined(_WIN32)
// Compiled with -fdata-sections, MinGW would give a zero-initialised object
// its own initialised .data$ section: 39 KB of zeros in the executable. The
// plain .bss section takes no room in the file.
__attribute__((section(".bss")))
#endif
InstallerState g;

void InitInstallerState() {
    g.selfFile = reinterpret_cast<Handle>(intptr_t(-1));   // no file open
    g.currentLanguage = 9;
    g.noErrors = 1;
    g.gradientSteps = 200;
    g.accentColor = 0x00C88C00;   // red 0, green 140, blue 200, red in the low byte
    g.screenDpi = 96;
    g.currentPage = g.previousPage = -1;
    g.languageComboIndex = -1;
    g.backgroundHasCaption = 1;    // until the product record says otherwise
    g.wizardExitPage = -1;
}

bool CreateStateLists() {
    // Step 0 makes these two first, with their own failure message.
    if (!g.splitFields) g.splitFields = TextListCreate(15);
    if (!g.languageList) g.languageList = TextListCreate(10, false);
    TextList** singles[] = {
        &g.languageNames, &g.variableNames, &g.variableValues, &g.folderMacroValues,
        &g.shortcutList, &g.registryList, &g.iniList, &g.associationList, &g.captionList,
        &g.startLaunchList, &g.startDllCallList, &g.uninstallLaunchList, &g.uninstallDllCallList};
    bool ok = g.splitFields && g.languageList;
    for (TextList** list : singles) ok &= (*list = TextListCreate(5)) != nullptr;
    for (int lang = 0; lang < kLanguageSlots; ++lang) {
        ok &= (g.generalMessages[lang] = TextListCreate(5)) != nullptr;
        ok &= (g.errorMessages[lang] = TextListCreate(5)) != nullptr;
        ok &= (g.buttonCaptions[lang] = TextListCreate(5)) != nullptr;
        for (WizardPage& page : g.pages) ok &= (page.texts[lang] = TextListCreate(5)) != nullptr;
    }
    for (WizardPage& page : g.pages) {
        ok &= (page.exitLaunches = TextListCreate(5)) != nullptr;
        ok &= (page.exitDllCalls = TextListCreate(5)) != nullptr;
    }
    return ok;
}

void DestroyStateLists() {
    TextList** singles[] = {
        &g.splitFields, &g.languageList, &g.languageNames, &g.variableNames, &g.variableValues,
        &g.folderMacroValues, &g.shortcutList, &g.registryList, &g.iniList, &g.associationList,
        &g.captionList, &g.startLaunchList, &g.startDllCallList, &g.uninstallLaunchList,
        &g.uninstallDllCallList};
    for (TextList** list : singles) TextListDestroy(*list);
    for (int lang = 0; lang < kLanguageSlots; ++lang) {
        TextListDestroy(g.generalMessages[lang]);
        TextListDestroy(g.errorMessages[lang]);
        TextListDestroy(g.buttonCaptions[lang]);
        for (WizardPage& page : g.pages) TextListDestroy(page.texts[lang]);
    }
    for (WizardPage& page : g.pages) {
        TextListDestroy(page.exitLaunches);
        TextListDestroy(page.exitDllCalls);
    }
    char** owned[] = {&g.setupCaption, &g.productKeyName, &g.productDisplayName,
                      &g.launchProgramPath, &g.readmePath, &g.licenseText, &g.readmeText,
                      &g.minWindows, &g.minDirectX, &g.minInternetExplorer, &g.minAccess};
    for (char** text : owned) {
        MemRelease(*text);
        *text = nullptr;
    }
}
