// The record walk and every record handler over arbitrary decompressed
// scripts, followed by the exit actions of every stage list the records
// filled (variable expansion and field splitting over what they stored).
#include <stdint.h>
#include <string.h>
#include <vector>
#include "folders.h"
#include "heap.h"
#include "launch_host.h"
#include "records.h"
#include "records_host.h"
#include "state.h"
#include "textlist.h"

namespace {

// Every list of InstallerState, made once; each run starts with them empty
// (creating some 1,600 lists per run would take most of the time).
void EmptyLists() {
    static std::vector<TextList*> lists;
    if (lists.empty()) {
        CreateStateLists();
        TextList* singles[] = {
            g.splitFields, g.languageList, g.variableNames, g.variableValues, g.folderMacroValues,
            g.shortcutList, g.registryList, g.iniList, g.associationList, g.captionList,
            g.startLaunchList, g.startDllCallList, g.uninstallLaunchList, g.uninstallDllCallList};
        lists.assign(singles, singles + sizeof singles / sizeof *singles);
        for (int lang = 0; lang < kLanguageSlots; ++lang) {
            lists.insert(lists.end(), {g.generalMessages[lang], g.errorMessages[lang], g.buttonCaptions[lang]});
            for (WizardPage& page : g.pages) lists.push_back(page.texts[lang]);
        }
        for (WizardPage& page : g.pages) lists.insert(lists.end(), {page.exitLaunches, page.exitDllCalls});
    }
    for (TextList* list : lists) TextListClear(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EmptyLists();
    ResetFakeMachine();
    fakeMachine.userLanguage = 0x0407;
    fakeMachine.missingFonts[0] = "Tahoma";
    fakeMachine.registryRoot = "HKLM";
    fakeMachine.registryKey = "K";
    fakeMachine.registryValue = "V";
    fakeMachine.registryData = "D:\\Old";
    // Folder paths, one of which holds a macro text itself.
    for (int i = 0; i < kFolderMacroCount; ++i)
        TextListAppend(g.folderMacroValues, i == 23 ? "C:\\<temp>\\x" : "C:\\Folder");

    // Exactly the script's bytes, so that any read past them is caught.
    uint8_t* script = static_cast<uint8_t*>(MemAllocate(size ? size : 1));
    memcpy(script, data, size);
    g.scriptBuffer = script;
    g.scriptSize = uint32_t(size);
    g.scriptCursor = script;
    WalkScript();
    g.scriptBuffer = g.scriptCursor = nullptr;
    MemRelease(script);

    fakeActionLog.clear();
    RunExitActions(g.startLaunchList, g.startDllCallList);
    for (WizardPage& page : g.pages) RunExitActions(page.exitLaunches, page.exitDllCalls);
    RunExitActions(g.uninstallLaunchList, g.uninstallDllCallList);
    fakeActionLog.clear();
    return 0;
}
