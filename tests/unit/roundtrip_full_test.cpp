// examples/full through the real format: built by the builder, its script
// inflated and walked by the stub's own decoder into InstallerState, and every
// stored value checked against the project it came from.
#include <gtest/gtest.h>
#include <string.h>
#include <strings.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "builder_test_support.h"
#include "folders.h"
#include "inflate.h"
#include "project.h"
#include "records.h"
#include "records_host.h"
#include "script.h"
#include "setup_writer.h"
#include "state.h"
#include "text.h"
#include "textlist.h"
#include "texts.h"
#include "variables.h"

using namespace builder_test;

namespace {

// Each folder macro stands for a recognisable path here.
std::string MacroValue(int i) { return std::string("M:\\") + std::string(kFolderMacroNames[i] + 1, strlen(kFolderMacroNames[i]) - 2); }

// What ExpandFolderMacros makes of a text: every macro, in table order,
// replaced without regard to case.
std::string Expanded(std::string text) {
    // Each macro in kFolderMacroNames order is replaced wherever it occurs, regardless of case, by
    // MacroValue(i). MacroValue(i) is "M:\" followed by the macro name without its first and last
    // characters, so "<Desktop>" becomes "M:\Desktop".
    for (int i = 0; i < kFolderMacroCount; ++i) {
        std::string macro = kFolderMacroNames[i];
        // The bound keeps strncasecmp inside the text.
        for (size_t at = 0; at + macro.size() <= text.size();) {
            if (strncasecmp(text.c_str() + at, macro.c_str(), macro.size()) == 0) {
                text.replace(at, macro.size(), MacroValue(i));
                // The scan resumes after the inserted value, so a value that contains its own
                // macro is not expanded again.
                at += MacroValue(i).size();
            } else {
                ++at;
            }
        }
    }
    return text;
}

// A null pointer becomes "<null>", so a missing text never equals an expected string, not even an
// empty one.
std::string Str(const char* text) { return text ? text : "<null>"; }

std::vector<std::string> Items(const TextList* list) {
    std::vector<std::string> out;
    for (int i = 0; i < TextListCount(list); ++i) out.push_back(Str(TextListGetAt(list, i)));
    return out;
}

// The lowest and third bytes are exchanged while the others are kept, as the decoder stores
// colours: 0x00102030 becomes 0x00302010.
uint32_t Swapped(uint32_t c) { return (c & 0xFF00FF00u) | (c >> 16 & 0xFF) | (c & 0xFF) << 16; }

// Splits a stored field list the way the setup does at use.
void Split(const std::string& text, bool quotedFirst = false) { SplitFields(text.c_str(), quotedFirst); }
// F and N read fields of the text passed to the latest Split call, so each record must be split
// before its fields are read. N returns the fallback when the field gives no number.
std::string F(int i) { return SplitField(i); }
int32_t N(int i, int32_t fallback) { return SplitFieldNumber(i, fallback); }

class RoundTripFull : public ::testing::Test {
protected:
    Project project;
    Bytes script;

    void SetUp() override {
        // The project is found relative to this source file's folder.
        fs::path file = fs::path(__FILE__).parent_path() / "../../examples/full/full.toml";
        ASSERT_TRUE(fs::exists(file)) << file;
        project = LoadProject(file);
        Bytes image = MakeSetupImage(project, FakeStub());

        // The package's script, inflated as the stub inflates it.
        StubHeader stub;
        // The stub header gives the package's offset and the compressed script's size. The package
        // header gives the script's offset inside the package. The script starts with its inflated
        // size as a U32, followed by the compressed bytes.
        ReadStubHeader(image.data(), &stub);
        PackageHeader package;
        ReadPackageHeader(image.data() + stub.packageOffset, &package);
        const uint8_t* at = image.data() + stub.packageOffset + package.scriptOffset;
        script.resize(ReadU32(at));
        // Inflating must yield exactly the recorded size.
        ASSERT_EQ(InflateToBuffer(at + 4, stub.scriptReadSize, script.data(), uint32_t(script.size())),
                  int32_t(script.size()));

        // The lists are destroyed before g is zeroed, since zeroing would lose their pointers.
        DestroyStateLists();
        memset(&g, 0, sizeof g);
        InitInstallerState();
        ASSERT_TRUE(CreateStateLists());
        ResetFakeMachine();
        // Folder macro values are set to MacroValue, so the expansion done during the walk matches
        // what Expanded predicts.
        for (int i = 0; i < kFolderMacroCount; ++i)
            ASSERT_TRUE(TextListSetAt(g.folderMacroValues, i, MacroValue(i).c_str()));
        // A German user with an earlier installation in D:\Old.
        fakeMachine.userLanguage = 0x0407;
        fakeMachine.registryRoot = "HKLM";
        fakeMachine.registryKey = "Software\\Acme\\Editor";
        fakeMachine.registryValue = "InstallPath";
        fakeMachine.registryData = "D:\\Old";

        g.scriptBuffer = script.data();
        g.scriptSize = uint32_t(script.size());
        g.scriptCursor = script.data();
        ASSERT_TRUE(WalkScript());
    }

    void TearDown() override {
        // These pointers point into the fixture's script buffer, which is freed with the fixture.
        g.scriptBuffer = g.scriptCursor = nullptr;
        DestroyStateLists();
    }
};

}  // namespace

TEST_F(RoundTripFull, EveryRecordTypeIsPresent) {
    std::vector<bool> seen(18);
    uint32_t cursor = 0;
    int32_t type;
    const uint8_t* data;
    uint32_t length;
    // seen.at throws for a type of 18 or more, which fails the test.
    while (ReadScriptRecord(script.data(), uint32_t(script.size()), &cursor, &type, &data, &length) == kRecordItem)
        seen.at(size_t(type)) = true;
    for (int t = 1; t <= 17; ++t) EXPECT_TRUE(seen[size_t(t)]) << "type " << t;
    EXPECT_GE(project.languages.size(), 2u);
}

TEST_F(RoundTripFull, ProductLookAndVariables) {
    const ProductSettings& p = project.product;
    EXPECT_EQ(Str(g.productKeyName), p.keyName);
    EXPECT_EQ(Str(g.productDisplayName), p.displayName);
    EXPECT_EQ(Str(g.setupCaption), p.displayName + " Setup");
    EXPECT_STREQ(g.bodyFontFace, p.bodyFontFace.c_str());
    EXPECT_STREQ(g.titleFontFace, p.titleFontFace.c_str());
    EXPECT_EQ(g.bodyTextColor, Swapped(p.bodyTextColor));
    EXPECT_EQ(g.titleTextColor, Swapped(p.titleTextColor));
    EXPECT_EQ(g.pageColor, p.pageColor);
    EXPECT_EQ(g.buttonAreaColor, p.buttonAreaColor);
    EXPECT_EQ(g.headerColor, p.headerColor);
    EXPECT_EQ(g.welcomeUsesHeaderColor, p.welcomeUsesHeaderColor);
    EXPECT_EQ(g.backgroundHasCaption, p.backgroundHasCaption);
    EXPECT_EQ(Str(g.launchProgramPath), Expanded(p.launchProgramPath));
    EXPECT_EQ(g.launchChosen, !p.launchProgramPath.empty());
    EXPECT_EQ(Str(g.readmePath), Expanded(p.readmePath));
    EXPECT_EQ(g.readmeChosen, !p.readmePath.empty());
    // A compact layout sets an offset of 20, otherwise 0.
    EXPECT_EQ(g.layoutOffset, p.compactLayout ? 20u : 0u);
    EXPECT_EQ(g.offerGroupOption, p.offerGroupOption);
    EXPECT_EQ(g.offerDesktopOption, p.offerDesktopOption);
    EXPECT_EQ(g.offerQuickLaunchOption, p.offerQuickLaunchOption);
    EXPECT_EQ(g.rebootRequired, p.rebootRequired);
    EXPECT_EQ(g.rebootWanted, p.rebootRequired);
    EXPECT_EQ(g.createUninstaller, p.createUninstaller);
    EXPECT_EQ(g.hideMakerLink, p.hideMakerLink);
    ASSERT_TRUE(p.hasAccentColor);
    EXPECT_EQ(g.accentColor, p.accentColor);

    // Variables in project order, folder macros resolved; the earlier
    // installation's folder replaces the default one.
    std::vector<std::string> names, values;
    for (const ProjectVariable& v : project.variables) {
        names.push_back(v.name);
        // %InstallPath% takes the earlier installation's folder from the fake registry.
        values.push_back(v.name == "%InstallPath%" ? "D:\\Old" : Expanded(v.value));
    }
    EXPECT_EQ(Items(g.variableNames), names);
    EXPECT_EQ(Items(g.variableValues), values);
    EXPECT_EQ(Str(GetVariable("%PRODUCT%")), p.displayName);

    const ProjectRequirements& q = project.requirements;
    ASSERT_TRUE(q.present);
    EXPECT_EQ(Str(g.minWindows), q.windows);
    EXPECT_EQ(Str(g.minDirectX), q.directX);
    EXPECT_EQ(Str(g.minInternetExplorer), q.internetExplorer);
    EXPECT_EQ(Str(g.minAccess), q.access);
    EXPECT_EQ(g.adminRequired, q.admin);

    ASSERT_TRUE(project.background.present);
    EXPECT_EQ(g.backgroundEnabled, 1);
    EXPECT_EQ(g.gradientTopColor, Swapped(project.background.topColor));
    EXPECT_EQ(g.gradientBottomColor, Swapped(project.background.bottomColor));
}

TEST_F(RoundTripFull, PagesLanguagesAndTexts) {
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(g.pages[k].enabled, project.pages[k]) << k;
        // The expected id includes the final layout offset, which holds only if the pages record
        // is walked after the product record.
        EXPECT_EQ(g.pages[k].dialogId, uint32_t(129 + k) + g.layoutOffset) << k;
    }
    ASSERT_TRUE(project.hasLicense && project.hasReadme);
    EXPECT_EQ(Str(g.licenseText), project.licenseText);
    EXPECT_EQ(Str(g.readmeText), project.readmeText);

    std::vector<std::string> offered;
    for (const ProjectLanguage& l : project.languages) offered.push_back(std::to_string(l.file.index));
    std::vector<std::string> stored;
    for (int i = 0; i < TextListCount(g.languageList); ++i)
        stored.push_back(std::to_string(TextListValueAt(g.languageList, i)));
    EXPECT_EQ(stored, offered);
    EXPECT_EQ(g.languageCount, project.languages.size());
    ASSERT_TRUE(project.chooseUserLanguage);
    // The user's 0x0407 has 7 as its low byte, and 7 is offered.
    EXPECT_EQ(g.currentLanguage, 7) << "the German user gets German";

    // Every text of every language in its slot: page texts of the pages
    // shown (folder macros resolved), every message unchanged.
    size_t checked = 0;
    for (const ProjectLanguage& l : project.languages)
        for (const auto& [slot, text] : l.file.texts) {
            auto [group, index] = slot;
            SCOPED_TRACE(std::to_string(l.file.index) + "/" + std::to_string(group) + "/" + std::to_string(index));
            const char* storedText = TextListGetAt(TextTable(l.file.index, group), index);
            // Texts for pages that are switched off are not stored. Group 12 has no page switch
            // here, so its texts are always stored.
            if (group < 12 && !project.pages[group]) {
                EXPECT_EQ(storedText, nullptr);
                continue;
            }
            EXPECT_EQ(Str(storedText), group <= 12 ? Expanded(text) : text);
            ++checked;
        }
    // The count guards against the loop checking nothing.
    EXPECT_GT(checked, 200u);
    // Looked up in the current language: the project's own German text.
    EXPECT_EQ(Str(LookupText(kGeneralGroup, 10)), "Bitte starten Sie Ihren Computer neu, bevor Sie %s verwenden.");
    g.currentLanguage = 9;
    EXPECT_EQ(Str(LookupText(1, 2)), "This program will install Acme Editor %Version% on your computer.");
}

TEST_F(RoundTripFull, ShortcutsRegistryIniAssociationsCaptions) {
    ASSERT_EQ(TextListCount(g.shortcutList), int(project.shortcuts.size()));
    for (size_t i = 0; i < project.shortcuts.size(); ++i) {
        const ProjectShortcut& s = project.shortcuts[i];
        SCOPED_TRACE("shortcut " + std::to_string(i));
        Split(TextListGetAt(g.shortcutList, int(i)));   // kept as written: macros resolve at install time
        EXPECT_EQ(F(0), s.link);
        EXPECT_EQ(F(1), s.target);
        EXPECT_EQ(F(2), s.arguments);
        EXPECT_EQ(F(3), s.workingFolder);
        EXPECT_EQ(F(4), s.iconFile);
        // The fallbacks are the values used when a field is left empty.
        EXPECT_EQ(N(5, 0), s.iconIndex);
        EXPECT_EQ(N(6, 1), int32_t(s.showCommand));
        EXPECT_EQ(N(7, 0), int32_t(s.hotKey));
        EXPECT_EQ(N(8, 0) != 0, s.shared);
    }
    EXPECT_TRUE(g.hasGroupShortcuts && g.createGroup);
    EXPECT_TRUE(g.hasDesktopShortcuts && g.createDesktopShortcuts);
    EXPECT_TRUE(g.hasQuickLaunchShortcuts && g.createQuickLaunchShortcuts);

    ASSERT_EQ(TextListCount(g.registryList), int(project.registry.size()));
    for (size_t i = 0; i < project.registry.size(); ++i) {
        const ProjectRegistryValue& v = project.registry[i];
        SCOPED_TRACE("registry " + std::to_string(i));
        Split(TextListGetAt(g.registryList, int(i)));
        EXPECT_EQ(N(0, -1), int32_t(v.root));
        EXPECT_EQ(F(1), Expanded(v.keyPath));
        EXPECT_EQ(F(2), Expanded(v.valueName));
        int32_t type = N(3, 1);
        // A type field of 0 is taken as 1.
        EXPECT_EQ(type ? type : 1, int32_t(v.valueType));
        EXPECT_EQ(F(4), Expanded(v.data));
    }

    ASSERT_EQ(TextListCount(g.iniList), int(project.iniEntries.size()));
    for (size_t i = 0; i < project.iniEntries.size(); ++i) {
        const ProjectIniEntry& e = project.iniEntries[i];
        SCOPED_TRACE("ini " + std::to_string(i));
        Split(TextListGetAt(g.iniList, int(i)));
        EXPECT_EQ(F(0), Expanded(e.file));
        EXPECT_EQ(F(1), e.section);
        EXPECT_EQ(F(2), e.key);
        EXPECT_EQ(F(3), Expanded(e.value));
        // Append holds when the field is non-empty and does not start with '0'.
        EXPECT_EQ(!F(4).empty() && F(4)[0] != '0', e.append);
    }

    ASSERT_EQ(TextListCount(g.associationList), int(project.associations.size()));
    for (size_t i = 0; i < project.associations.size(); ++i) {
        const ProjectAssociation& a = project.associations[i];
        SCOPED_TRACE("association " + std::to_string(i));
        Split(TextListGetAt(g.associationList, int(i)));
        EXPECT_EQ(F(0), a.extension);
        EXPECT_EQ(F(1), a.className);
        EXPECT_EQ(F(2), a.contentType);
        EXPECT_EQ(F(3), a.description);
        EXPECT_EQ(F(4), a.infoTip);
        EXPECT_EQ(F(5), Expanded(a.command));
        EXPECT_EQ(F(6), Expanded(a.iconFile));
        EXPECT_EQ(N(7, 0), a.iconIndex);
    }

    const auto& captions = project.background.captions;
    ASSERT_EQ(TextListCount(g.captionList), int(captions.size()));
    for (size_t i = 0; i < captions.size(); ++i) {
        const ProjectCaption& c = captions[i];
        SCOPED_TRACE("caption " + std::to_string(i));
        // quotedFirst lets the caption text in the first field contain commas.
        Split(TextListGetAt(g.captionList, int(i)), true);
        EXPECT_EQ(F(0), c.text);
        EXPECT_EQ(F(1) == "right", c.fromRight);
        EXPECT_EQ(F(2) == "bottom", c.fromBottom);
        EXPECT_EQ(N(3, 0), int32_t(c.x));
        EXPECT_EQ(N(4, 0), int32_t(c.y));
        EXPECT_EQ(F(5), c.fontFace);
        EXPECT_EQ(N(6, 0), int32_t(c.fontSize));
        EXPECT_EQ(N(7, 0), int32_t(c.charWidth));
        EXPECT_EQ(N(8, 0), int32_t(c.weight));
        EXPECT_EQ(N(9, 0) != 0, c.italic);
        EXPECT_EQ(N(10, 0) != 0, c.underline);
        EXPECT_EQ(uint32_t(N(11, 0)), c.color);
        EXPECT_EQ(N(12, 0), int32_t(c.shadowOffset));
        // The shadow colour is only checked when there is a shadow offset.
        if (c.shadowOffset) EXPECT_EQ(uint32_t(N(13, 0)), c.shadowColor);
    }
}

TEST_F(RoundTripFull, ProgramsAndDllCallsInTheListsOfTheirStages) {
    // The stage mapping used when records are stored is repeated here: start lists, uninstall
    // lists, else pages[stage-1].
    auto listOf = [](int32_t stage, bool dll) -> TextList* {
        if (stage == kStageBeforeWizard) return dll ? g.startDllCallList : g.startLaunchList;
        if (stage == kStageUninstall) return dll ? g.uninstallDllCallList : g.uninstallLaunchList;
        return dll ? g.pages[stage - 1].exitDllCalls : g.pages[stage - 1].exitLaunches;
    };
    // next counts the items taken from each list, so each list's items are checked in project
    // order.
    std::map<TextList*, int> next;
    std::set<int32_t> stages;
    for (const ProjectProgram& p : project.programs) {
        SCOPED_TRACE("program for stage " + StageWord(p.stage));
        stages.insert(p.stage);
        TextList* list = listOf(p.stage, false);
        Split(Str(TextListGetAt(list, next[list]++)));
        EXPECT_EQ(F(0), Expanded(p.verb));
        EXPECT_EQ(F(1), Expanded(p.file));
        EXPECT_EQ(F(2), Expanded(p.workingFolder));
        EXPECT_EQ(N(3, 1) != 0, p.wait);
        EXPECT_EQ(N(4, 1) != 0, p.once);
        EXPECT_EQ(N(5, 0), int32_t(p.showMode));
    }
    for (const ProjectDllCall& c : project.dllCalls) {
        SCOPED_TRACE("DLL call for stage " + StageWord(c.stage));
        stages.insert(c.stage);
        TextList* list = listOf(c.stage, true);
        Split(Str(TextListGetAt(list, next[list]++)));
        EXPECT_EQ(F(0), Expanded(c.dll));
        EXPECT_EQ(F(1), c.function);
        EXPECT_EQ(F(2), c.argument1);
        EXPECT_EQ(F(3), c.argument2);
        EXPECT_EQ(N(4, 1) != 0, c.once);
        EXPECT_EQ(F(5).empty(), !c.hasErrorValue);
        if (c.hasErrorValue) EXPECT_EQ(N(5, 0), c.errorValue);
    }
    // Nothing else in any list, and the example uses the special stages.
    for (const auto& [list, used] : next) EXPECT_EQ(TextListCount(list), used);
    // The total over every list, including lists never taken from, must equal the programs plus
    // DLL calls.
    int total = TextListCount(g.startLaunchList) + TextListCount(g.startDllCallList) +
                TextListCount(g.uninstallLaunchList) + TextListCount(g.uninstallDllCallList);
    for (const WizardPage& page : g.pages) total += TextListCount(page.exitLaunches) + TextListCount(page.exitDllCalls);
    EXPECT_EQ(total, int(project.programs.size() + project.dllCalls.size()));
    EXPECT_TRUE(stages.count(kStageBeforeWizard) && stages.count(kStageUninstall) && stages.count(kStageAfterInstall));
}
