// Helpers of the record and variable tests: a fresh InstallerState with every
// list, hand-built records, and the fakes of the machine reset.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>
#include "folders.h"
#include "launch.h"
#include "launch_host.h"
#include "records.h"
#include "records_host.h"
#include "state.h"
#include "textlist.h"
#include "variables.h"

// The data of one record, field by field (little-endian).
struct Rec {
    std::vector<uint8_t> bytes;
    Rec& Text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    Rec& Raw(const std::string& s) {   // bytes without a NUL
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Rec& U8(uint32_t v) { bytes.push_back(uint8_t(v)); return *this; }
    Rec& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Rec& U32(uint32_t v) { return U16(v).U16(v >> 16); }
};

// A script: records framed as type, length, data; then the terminator.
struct Script {
    std::vector<uint8_t> bytes;
    Script& Add(int32_t type, const Rec& rec) {
        Rec frame;
        frame.U32(uint32_t(type)).U32(uint32_t(rec.bytes.size()));
        bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.end());
        bytes.insert(bytes.end(), rec.bytes.begin(), rec.bytes.end());
        return *this;
    }
    std::vector<uint8_t> Finish() const {
        std::vector<uint8_t> out = bytes;
        out.insert(out.end(), 4, 0xFF);
        return out;
    }
};

class ScriptState : public ::testing::Test {
protected:
    void SetUp() override {
        DestroyStateLists();
        memset(&g, 0, sizeof g);
        InitInstallerState();
        ASSERT_TRUE(CreateStateLists());
        ResetFakeMachine();
        fakeActionLog.clear();
    }
    void TearDown() override {
        g.scriptBuffer = g.scriptCursor = nullptr;
        DestroyStateLists();
    }

    // Hands the record to RecordHandler from a buffer of exactly its size.
    static void Handle(int32_t type, const Rec& rec) {
        std::vector<uint8_t> data = rec.bytes;
        RecordHandler(type, data.data(), uint32_t(data.size()));
    }

    // Walks a whole script the way the installer does.
    static bool Walk(std::vector<uint8_t>& script) {
        g.scriptBuffer = script.data();
        g.scriptSize = uint32_t(script.size());
        g.scriptCursor = script.data();
        return WalkScript();
    }

    // Gives folder macro `macro` (its table text) a value.
    static void SetMacro(const char* macro, const char* value) {
        for (int i = 0; i < kFolderMacroCount; ++i)
            if (strcmp(kFolderMacroNames[i], macro) == 0) {
                ASSERT_TRUE(TextListSetAt(g.folderMacroValues, i, value));
                return;
            }
        FAIL() << "no folder macro " << macro;
    }

    static std::vector<std::string> Items(const TextList* list) {
        std::vector<std::string> out;
        for (int i = 0; i < TextListCount(list); ++i) {
            const char* item = TextListGetAt(list, i);
            out.push_back(item ? item : "<null>");
        }
        return out;
    }

    static std::string Str(const char* text) { return text ? text : "<null>"; }

    // Every text the records can store, for the "nothing read past the
    // record" checks.
    static std::vector<std::string> AllTexts() {
        std::vector<const TextList*> lists = {
            g.variableNames, g.variableValues, g.shortcutList, g.registryList, g.iniList,
            g.associationList, g.captionList, g.startLaunchList, g.startDllCallList,
            g.uninstallLaunchList, g.uninstallDllCallList};
        for (int lang = 0; lang < kLanguageSlots; ++lang) {
            lists.push_back(g.generalMessages[lang]);
            lists.push_back(g.errorMessages[lang]);
            lists.push_back(g.buttonCaptions[lang]);
            for (const WizardPage& page : g.pages) lists.push_back(page.texts[lang]);
        }
        for (const WizardPage& page : g.pages) {
            lists.push_back(page.exitLaunches);
            lists.push_back(page.exitDllCalls);
        }
        std::vector<std::string> out;
        for (const TextList* list : lists)
            for (const std::string& item : Items(list)) out.push_back(item);
        const char* texts[] = {g.productKeyName, g.productDisplayName, g.launchProgramPath,
                               g.readmePath, g.licenseText, g.readmeText, g.minWindows,
                               g.minDirectX, g.minInternetExplorer, g.minAccess, g.setupCaption};
        for (const char* text : texts)
            if (text) out.push_back(text);
        for (const char* face : {g.bodyFontFace, g.titleFontFace})
            if (*face) out.push_back(face);
        return out;
    }
};
