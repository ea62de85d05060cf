// The setup script's records into InstallerState, and the exit actions they
// describe.
//
// Every handler reads only inside its record: a text whose NUL is missing
// ends at the record's end, and fixed-size items the record is too short for
// read as zero. Choices for malformed scripts:
// - type 5 with a language above 97 or a group that has no table: dropped;
// - type 6 offers only languages 0 to 97 (others have no texts);
// - face names longer than the 31 characters of their buffers are cut;
// - a repeated type 9 (or 3, 4, 16) record releases the earlier texts;
// - a record that runs past the script's end stops the walk (WalkScript).
#include "records.h"
#include <string.h>
#include "heap.h"
#include "launch.h"
#include "state.h"
#include "text.h"
#include "texts.h"
#include "variables.h"

namespace {

struct Reader {
    const uint8_t* p;
    const uint8_t* end;

    // A little-endian number of the given width; bytes past the end read as 0.
    uint32_t Value(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint32_t(p < end ? *p++ : 0) << 8 * i;
        return v;
    }

    // The next text as a new heap text.
    char* Text() {
        const uint8_t* start = p;
        while (p < end && *p) ++p;
        size_t n = size_t(p - start);
        char* text = static_cast<char*>(MemAllocate(n + 1));
        if (text) memcpy(text, start, n);
        if (p < end) ++p;
        return text;
    }

    char* ExpandedText() {
        char* text = Text();
        char* expanded = ExpandFolderMacros(text);
        MemRelease(text);
        return expanded;
    }

    // Cuts the next text (folder macros expanded first, when asked) into
    // g.splitFields.
    void Fields(bool expand) {
        char* text = expand ? ExpandedText() : Text();
        SplitFields(text, false);
        MemRelease(text);
    }
};

// 0xRRGGBB to the system's order; the top byte (system-colour bits) is kept.
uint32_t SwapColor(uint32_t c) { return (c & 0xFF00FF00u) | (c >> 16 & 0xFF) | (c & 0xFF) << 16; }

void Replace(char*& slot, char* text) {
    MemRelease(slot);
    slot = text;
}

void AppendTaken(TextList* list, char* text) {
    TextListAppend(list, text);
    MemRelease(text);
}

void CopyFace(char* face, const char* name) {
    size_t n = TextLength(name);
    if (n > 31) n = 31;
    memcpy(face, name, n);
    face[n] = 0;
}

// Item "face,colour" of the product record.
void ReadFont(Reader& r, char* face, uint32_t* color) {
    r.Fields(false);
    *color = SwapColor(uint32_t(ParseNumber(SplitField(1))));
    const char* name = SplitField(0);
    CopyFace(face, *name ? name : "Tahoma");
    if (!ScriptFontExists(face)) CopyFace(face, "MS Sans Serif");
}

void ReadProduct(Reader& r) {
    Replace(g.productKeyName, r.Text());
    Replace(g.productDisplayName, r.Text());
    ReadFont(r, g.bodyFontFace, &g.bodyTextColor);
    g.pageColor = r.Value(4);
    g.buttonAreaColor = r.Value(4);
    ReadFont(r, g.titleFontFace, &g.titleTextColor);
    g.headerColor = r.Value(4);
    uint32_t look = r.Value(1);
    g.welcomeUsesHeaderColor = look & 1;
    g.backgroundHasCaption = look >> 1 & 1;
    r.Fields(false);
    if (char* previous = ScriptReadPreviousInstallPath(SplitField(0), SplitField(1), SplitField(2))) {
        SetVariable("%InstallPath%", previous);
        MemRelease(previous);
    }
    Replace(g.launchProgramPath, r.ExpandedText());
    g.launchChosen = TextLength(g.launchProgramPath) != 0;
    Replace(g.readmePath, r.ExpandedText());
    g.readmeChosen = TextLength(g.readmePath) != 0;
    uint32_t flags = r.Value(1);
    g.layoutOffset = flags & 1 ? 20 : 0;
    // Bits 1 to 5.
    static uint8_t* const kFlags[] = {&g.offerGroupOption, &g.offerDesktopOption,
                                      &g.offerQuickLaunchOption, &g.rebootRequired, &g.createUninstaller};
    for (uint8_t* member : kFlags) *member = (flags >>= 1) & 1;
    g.rebootWanted = g.rebootRequired;
    g.hideMakerLink = r.Value(1) != 0;
    Replace(g.setupCaption, ConcatTexts(g.productDisplayName, " Setup"));
}

void ReadLanguages(Reader& r, uint32_t length) {
    uint32_t choose = r.Value(1), user = ScriptUserLanguage() & 0xFF;
    uint32_t first = 0xFFFF, chosen = 0xFFFF;
    TextListClear(g.languageList);
    for (uint32_t n = length / 2; n; --n) {
        uint32_t language = r.Value(2);
        if (language >= uint32_t(kLanguageSlots)) continue;
        TextListAppendValue(g.languageList, language);
        if (first == 0xFFFF) first = language;
        if (choose && language == user) chosen = language;
    }
    g.languageCount = uint16_t(TextListCount(g.languageList));
    if (chosen == 0xFFFF) chosen = first;
    // A record that offers no language keeps the current one.
    if (chosen != 0xFFFF) g.currentLanguage = uint16_t(chosen);
}

// Types 13 and 14: the field list without its stage field, in the list of
// that stage. Stages other than -1 to 12 are dropped.
void ReadAction(Reader& r, int stageField, bool dll) {
    r.Fields(true);
    int32_t stage = SplitFieldNumber(stageField, 11);
    TextList* list;
    if (stage == 0) list = dll ? g.startDllCallList : g.startLaunchList;
    else if (stage == -1) list = dll ? g.uninstallDllCallList : g.uninstallLaunchList;
    else if (uint32_t(stage - 1) < 12u) list = dll ? g.pages[stage - 1].exitDllCalls : g.pages[stage - 1].exitLaunches;
    else return;
    char* joined = nullptr;
    for (int i = 0; i < 7; ++i) {
        if (i == stageField) continue;
        char* next = ConcatTexts(joined, i ? "," : nullptr, SplitField(i));
        MemRelease(joined);
        joined = next;
    }
    AppendTaken(list, joined);
}

void MarkShortcut(const char* text, const char* const* marks, uint8_t* has, uint8_t* create) {
    for (; *marks; ++marks)
        if (FindText(text, *marks, -1, false)) *has = *create = 1;
}

}  // namespace

void RecordHandler(int32_t type, const uint8_t* data, uint32_t length) {
    Reader r = {data, data + length};
    switch (type) {
    case 1: {
        char* name = r.Text();
        char* value = r.ExpandedText();
        AppendVariable(name, value);
        MemRelease(name);
        MemRelease(value);
        break;
    }
    case 2:
        for (int k = 0; k < 12; ++k) {
            g.pages[k].enabled = r.Value(1) != 0;
            g.pages[k].dialogId = 129 + k + g.layoutOffset;
        }
        break;
    case 3:
    case 4:
        Replace(type == 3 ? g.licenseText : g.readmeText, r.Text());
        break;
    case 5: {
        uint32_t language = r.Value(2), group = r.Value(1), index = r.Value(1);
        TextList* table = TextTable(language, group);
        if (!table) break;
        char* text = group < uint32_t(kPageCount) ? r.ExpandedText() : r.Text();
        TextListSetAt(table, int(index), text);
        MemRelease(text);
        break;
    }
    case 6:
        ReadLanguages(r, length);
        break;
    case 7:
        g.backgroundEnabled = 1;
        g.gradientTopColor = SwapColor(r.Value(4));
        g.gradientBottomColor = SwapColor(r.Value(4));
        break;
    case 8:
        g.accentColor = r.Value(4);
        break;
    case 9:
        ReadProduct(r);
        break;
    case 10: {
        static const char* const kGroupMarks[] = {"%ShortcutsGroup%", nullptr};
        static const char* const kDesktopMarks[] = {"<Desktop>", "<CommonDesktop>", nullptr};
        static const char* const kQuickLaunchMarks[] = {"<QuickLaunch>", nullptr};
        char* text = r.Text();
        MarkShortcut(text, kGroupMarks, &g.hasGroupShortcuts, &g.createGroup);
        MarkShortcut(text, kDesktopMarks, &g.hasDesktopShortcuts, &g.createDesktopShortcuts);
        MarkShortcut(text, kQuickLaunchMarks, &g.hasQuickLaunchShortcuts, &g.createQuickLaunchShortcuts);
        AppendTaken(g.shortcutList, text);
        break;
    }
    case 11:
    case 12:
    case 15:
    case 17: {
        static TextList** const kLists[] = {&g.registryList, &g.iniList, nullptr, nullptr,
                                            &g.associationList, nullptr, &g.captionList};
        AppendTaken(*kLists[type - 11], r.ExpandedText());
        break;
    }
    case 13:
        ReadAction(r, 3, false);
        break;
    case 14:
        ReadAction(r, 4, true);
        break;
    case 16: {
        static char** const kTexts[] = {&g.minWindows, &g.minDirectX, &g.minInternetExplorer, &g.minAccess};
        for (char** text : kTexts) Replace(*text, r.Text());
        g.adminRequired = r.Value(1) != 0;
        break;
    }
    }
}

bool WalkScript() {
    uint32_t cursor = uint32_t(g.scriptCursor - g.scriptBuffer);
    for (;;) {
        int32_t type;
        const uint8_t* data;
        uint32_t length;
        RecordStep step = ReadScriptRecord(g.scriptBuffer, g.scriptSize, &cursor, &type, &data, &length);
        g.scriptCursor = g.scriptBuffer + cursor;
        if (step != kRecordItem) return step == kRecordEnd;
        RecordHandler(type, data, length);
    }
}

void RunExitActions(TextList* launches, TextList* dllCalls) {
    for (int pass = 0; pass < 2; ++pass) {
        TextList* list = pass ? dllCalls : launches;
        // The count is read again after each record: run-once records remove
        // themselves and step i back.
        for (int i = 0; i < TextListCount(list); ++i) {
            char* text = ExpandVariables(TextListGetAt(list, i));
            SplitFields(text, false);
            MemRelease(text);
            // Launch: verb, file, folder, wait, once, show. DLL call: path,
            // function, argument, argument, once, expected result.
            const char* field1 = SplitField(1);
            const char* field2 = SplitField(2);
            int32_t once = SplitFieldNumber(4, 1);
            if (pass)
                CallDllFunction(SplitField(0), field1, field2, SplitField(3), once, SplitField(5), &i, list);
            else
                LaunchProgram(SplitField(0), field1, field2, SplitFieldNumber(3, 1), once,
                              SplitFieldNumber(5, 0), &i, list);
        }
    }
}

void DropRunOnceRecord(int32_t runOnce, int* index, TextList* list) {
    if (runOnce && list && index && TextListRemoveAt(list, *index)) --*index;
}
