// Each record type decoded by RecordHandler into InstallerState.
#include "script_fixture.h"
#include "texts.h"

using Records = ScriptState;

namespace {

// A product record (type 9) with every item, to be varied per test.
struct Product {
    // Defaults for a type 9 record: no flag bits set, look 2, hideLink 1 and an empty readme. Each
    // test changes only the items it is about.
    std::string keyName = "AcmeEdit";
    std::string displayName = "Acme Editor 2";
    // A font item is written as "face,colour". The colour's lowest and third bytes are swapped
    // when stored, so 0x112233 becomes 0x332211.
    std::string bodyFont = "Verdana,0x112233";
    uint32_t pageColor = 0x00FFFFFF;
    // pageColor, buttonAreaColor and headerColor are stored unchanged, top byte included.
    uint32_t buttonAreaColor = 0x02000000;
    std::string titleFont = "Georgia,0xA0B0C0";
    uint32_t headerColor = 0x01000000;
    // Look 1 sets welcomeUsesHeaderColor and clears backgroundHasCaption, and look 2 does the
    // reverse.
    uint8_t look = 2;
    // The lookup item names root, key and value of a registry entry. If that entry can be read,
    // its data replaces the value of %InstallPath%.
    std::string lookup = "HKLM,Software\\Acme,Path";
    std::string launch = "<ProgramFiles>\\Acme\\edit.exe";
    std::string readme = "";
    // Flag bits: 0x01 gives a layout offset of 20, 0x02 the group option, 0x04 the desktop option
    // and 0x08 the quick launch option. 0x10 sets both rebootRequired and rebootWanted, and 0x20
    // sets createUninstaller.
    uint8_t flags = 0;
    uint8_t hideLink = 1;

    // The items are written in the order the type 9 decoder reads them: three texts, two U32, a
    // text, a U32, a U8, three texts and two U8.
    Rec Build() const {
        Rec r;
        r.Text(keyName).Text(displayName).Text(bodyFont).U32(pageColor).U32(buttonAreaColor);
        r.Text(titleFont).U32(headerColor).U8(look).Text(lookup).Text(launch).Text(readme);
        return r.U8(flags).U8(hideLink);
    }
};

}  // namespace

// Variable names are stored as written, and folder macros in values are expanded regardless of
// case. Lookups ignore case, so "%A%" and "%a%" are both stored but the first one answers.
TEST_F(Records, VariableNameKeptValueExpandedFirstDefinitionWins) {
    SetMacro("<ProgramFiles>", "C:\\Program Files");
    Handle(1, Rec().Text("%INSTALLPATH%").Text("<programfiles>\\Acme"));
    Handle(1, Rec().Text("%A%").Text("first"));
    Handle(1, Rec().Text("%a%").Text("second"));
    EXPECT_EQ(Items(g.variableNames), (std::vector<std::string>{"%INSTALLPATH%", "%A%", "%a%"}));
    EXPECT_EQ(Items(g.variableValues), (std::vector<std::string>{"C:\\Program Files\\Acme", "first", "second"}));
    EXPECT_EQ(Str(GetVariable("%InstallPath%")), "C:\\Program Files\\Acme");
    EXPECT_EQ(Str(GetVariable("%a%")), "first");
}

TEST_F(Records, PageSwitchesTakeTheLayoutOffsetOfTheirMoment) {
    Rec pages;
    // Each byte switches one page, and any nonzero byte counts as on. Pages 4, 5 and 7 are off
    // here.
    for (int k = 0; k < 12; ++k) pages.U8(k == 4 || k == 5 || k == 7 ? 0 : k + 1);
    Handle(2, pages);
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(g.pages[k].enabled, (k == 4 || k == 5 || k == 7) ? 0 : 1) << k;
        // A page's dialog id is 129 plus its index plus the layout offset in force when the type 2
        // record is handled.
        EXPECT_EQ(g.pages[k].dialogId, uint32_t(129 + k)) << k;
    }
    Product alternative;
    alternative.flags = 1;
    // Flag 0x01 in the product record sets the layout offset to 20.
    Handle(9, alternative.Build());
    EXPECT_EQ(g.layoutOffset, 20u);
    // The id 129 + 3 set earlier is kept, because only a later type 2 record applies the new
    // offset.
    EXPECT_EQ(g.pages[3].dialogId, 132u);   // the earlier record is not revisited
    Handle(2, pages);
    // With the offset of 20 now in force, page k gets 149 + k.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(g.pages[k].dialogId, uint32_t(149 + k)) << k;

    // A short record switches the pages it has no byte for off.
    Handle(2, Rec().U8(1).U8(1).U8(1));
    EXPECT_EQ(g.pages[2].enabled, 1);
    EXPECT_EQ(g.pages[3].enabled, 0);
    EXPECT_EQ(g.pages[11].enabled, 0);
    // Page 11 is switched off but still gets 129 + 11 + 20 = 160. pages[12] lies past the twelve
    // pages a type 2 record covers, so its id stays 0.
    EXPECT_EQ(g.pages[11].dialogId, 160u);
    EXPECT_EQ(g.pages[12].dialogId, 0u);
}

TEST_F(Records, LicenceAndReadmeLastWins) {
    Handle(3, Rec().Text("Terms 1\r\nline 2"));
    Handle(4, Rec().Text("Read me"));
    // A later type 3 record replaces the earlier licence text.
    Handle(3, Rec().Text("Terms 2"));
    EXPECT_EQ(Str(g.licenseText), "Terms 2");
    EXPECT_EQ(Str(g.readmeText), "Read me");
}

// A type 5 record holds a U16 language, a U8 group, a U8 index and the text. Group 0x60 holds
// general messages, 0x70 errors, 0x80 button captions, and groups 0 to 12 page texts in
// pages[group].texts[language]. Only page texts get their folder macros expanded.
TEST_F(Records, LocalizedTextGoesToItsGroupAndSlot) {
    SetMacro("<ProgramFiles>", "C:\\PF");
    struct {
        uint16_t language;
        uint8_t group, index;
        const char* text;
        TextList* table;
        const char* stored;
    } cases[] = {
        {9, 0x60, 9, "Done with <ProgramFiles>", g.generalMessages[9], "Done with <ProgramFiles>"},
        {7, 0x70, 39, "Kein Platz", g.errorMessages[7], "Kein Platz"},
        {97, 0x80, 10, "OK", g.buttonCaptions[97], "OK"},
        {0, 0, 0, "Welcome", g.pages[0].texts[0], "Welcome"},
        {9, 8, 2, "Into <PROGRAMFILES>\\x", g.pages[8].texts[9], "Into C:\\PF\\x"},
        {25, 12, 1, "<ProgramFiles>", g.pages[12].texts[25], "C:\\PF"},
    };
    for (auto& c : cases) {
        Handle(5, Rec().U16(c.language).U8(c.group).U8(c.index).Text(c.text));
        // The table grows to index + 1 entries so that slot index exists.
        EXPECT_EQ(TextListCount(c.table), c.index + 1) << c.text;
        EXPECT_EQ(Str(TextListGetAt(c.table, c.index)), c.stored) << c.text;
    }
    // The documented example: general message 9 of language 9.
    Handle(5, Rec().Raw(std::string("\x09\x00\x60\x09", 4)).Text("Completed with errors"));
    EXPECT_EQ(Str(TextListGetAt(g.generalMessages[9], 9)), "Completed with errors");
    // Same slot again: the last text wins.
    Handle(5, Rec().U16(7).U8(0x70).U8(39).Text("Zu wenig Platz"));
    EXPECT_EQ(Str(TextListGetAt(g.errorMessages[7], 39)), "Zu wenig Platz");
    g.currentLanguage = 7;
    // LookupText looks in the tables of g.currentLanguage, and an unset slot gives nullptr.
    EXPECT_EQ(Str(LookupText(0x70, 39)), "Zu wenig Platz");
    EXPECT_EQ(LookupText(0x70, 38), nullptr);
}

TEST_F(Records, LocalizedTextWithoutTableIsDropped) {
    struct { uint16_t language; uint8_t group; } dropped[] = {
        {98, 0x60}, {0xFFFF, 0}, {9, 13}, {9, 0x5F}, {9, 0x61}, {9, 0x7F}, {9, 0x81}, {9, 0xFF}};
    for (auto& d : dropped) Handle(5, Rec().U16(d.language).U8(d.group).U8(0).Text("stray"));
    // The text must appear nowhere in the state.
    for (const std::string& text : AllTexts()) EXPECT_NE(text, "stray");
}

TEST_F(Records, LanguagesChooseTheUsersOnlyWhenOfferedAndAllowed) {
    struct {
        uint8_t flag;
        uint32_t user;
        std::vector<uint16_t> offered;
        uint16_t current;
    } cases[] = {
        {1, 0x0407, {9, 7}, 7},       // the documented example, German user
        {1, 0x0409, {9, 7}, 9},
        {1, 0x040C, {9, 7}, 9},       // French user, not offered
        {0, 0x0407, {9, 7}, 9},       // no choice: always the first
        {1, 0x0807, {16, 25, 7}, 7},  // only the low 8 bits of the user's language count
        {1, 0x0419, {25}, 25},
    };
    for (auto& c : cases) {
        // The current language is reset before each case so the result reflects the record alone.
        g.currentLanguage = 9;
        fakeMachine.userLanguage = c.user;
        Rec rec;
        rec.U8(c.flag);
        for (uint16_t language : c.offered) rec.U16(language);
        Handle(6, rec);
        EXPECT_EQ(g.currentLanguage, c.current) << c.user;
        EXPECT_EQ(g.languageCount, c.offered.size());
        ASSERT_EQ(TextListCount(g.languageList), int(c.offered.size()));
        for (size_t i = 0; i < c.offered.size(); ++i)
            EXPECT_EQ(TextListValueAt(g.languageList, int(i)), c.offered[i]);
    }
}

TEST_F(Records, LanguagesWithoutTablesAreNotOffered) {
    fakeMachine.userLanguage = 0x0407;
    // Language 200 has no tables and is dropped. 10 and 7 stay and the user's 7 is chosen.
    Handle(6, Rec().U8(1).U16(200).U16(10).U16(7));
    EXPECT_EQ(g.languageCount, 2);
    EXPECT_EQ(TextListValueAt(g.languageList, 0), 10u);
    EXPECT_EQ(g.currentLanguage, 7);
    // Nothing usable offered: the current language stays.
    Handle(6, Rec().U8(1).U16(300));
    EXPECT_EQ(g.currentLanguage, 7);
    EXPECT_EQ(g.languageCount, 0);
    Handle(6, Rec().U8(1));
    EXPECT_EQ(g.currentLanguage, 7);
    // An even length counts one index more than the record holds whole; its
    // missing high byte reads as 0.
    Handle(6, Rec().U8(0).U16(9).U8(16));
    EXPECT_EQ(g.languageCount, 2);
    EXPECT_EQ(TextListValueAt(g.languageList, 1), 16u);
    EXPECT_EQ(g.currentLanguage, 9);
}

TEST_F(Records, GradientAndAccentColours) {
    // A type 7 record holds two U32 colours, each stored with its lowest and third bytes swapped:
    // 0x00102030 becomes 0x00302010 and 0x02FF0001 becomes 0x020100FF. The record also sets
    // backgroundEnabled.
    Handle(7, Rec().U32(0x00102030).U32(0x02FF0001));
    EXPECT_EQ(g.backgroundEnabled, 1);
    EXPECT_EQ(g.gradientTopColor, 0x00302010u);
    EXPECT_EQ(g.gradientBottomColor, 0x020100FFu);   // top byte (system colour bit) kept
    Handle(8, Rec().U32(0x01ABCDEF));
    EXPECT_EQ(g.accentColor, 0x01ABCDEFu);            // already in the system's order
    // Only one byte of the second colour is present, so it reads as 0x00000011 and is stored as
    // 0x00110000.
    Handle(7, Rec().U32(0x00A0B0C0).U8(0x11));        // short: the missing bytes read as 0
    EXPECT_EQ(g.gradientTopColor, 0x00C0B0A0u);
    EXPECT_EQ(g.gradientBottomColor, 0x00110000u);
}

TEST_F(Records, ProductStoresEveryItem) {
    SetMacro("<ProgramFiles>", "C:\\Program Files");
    Product p;
    p.readme = "<ProgramFiles>\\Acme\\readme.txt";
    // 0x3E sets every option bit except 0x01, so the layout offset stays 0.
    p.flags = 0x3E;
    p.look = 1;
    Handle(9, p.Build());
    EXPECT_EQ(Str(g.productKeyName), "AcmeEdit");
    EXPECT_EQ(Str(g.productDisplayName), "Acme Editor 2");
    // The caption is the display name followed by " Setup".
    EXPECT_EQ(Str(g.setupCaption), "Acme Editor 2 Setup");
    EXPECT_STREQ(g.bodyFontFace, "Verdana");
    EXPECT_EQ(g.bodyTextColor, 0x00332211u);
    EXPECT_EQ(g.pageColor, 0x00FFFFFFu);
    EXPECT_EQ(g.buttonAreaColor, 0x02000000u);
    EXPECT_STREQ(g.titleFontFace, "Georgia");
    EXPECT_EQ(g.titleTextColor, 0x00C0B0A0u);
    EXPECT_EQ(g.headerColor, 0x01000000u);
    EXPECT_EQ(g.welcomeUsesHeaderColor, 1);
    EXPECT_EQ(g.backgroundHasCaption, 0);
    EXPECT_EQ(Str(g.launchProgramPath), "C:\\Program Files\\Acme\\edit.exe");
    // launchChosen and readmeChosen are set exactly when their path is non-empty.
    EXPECT_EQ(g.launchChosen, 1);
    EXPECT_EQ(Str(g.readmePath), "C:\\Program Files\\Acme\\readme.txt");
    EXPECT_EQ(g.readmeChosen, 1);
    EXPECT_EQ(g.layoutOffset, 0u);
    EXPECT_EQ(g.offerGroupOption, 1);
    EXPECT_EQ(g.offerDesktopOption, 1);
    EXPECT_EQ(g.offerQuickLaunchOption, 1);
    EXPECT_EQ(g.rebootRequired, 1);
    EXPECT_EQ(g.rebootWanted, 1);
    EXPECT_EQ(g.createUninstaller, 1);
    EXPECT_EQ(g.hideMakerLink, 1);
}

TEST_F(Records, ProductFlagsOneAtATime) {
    struct { uint8_t flags; uint8_t* member; } bits[] = {
        {0x02, &g.offerGroupOption}, {0x04, &g.offerDesktopOption},
        {0x08, &g.offerQuickLaunchOption}, {0x10, &g.rebootRequired},
        {0x20, &g.createUninstaller}};
    for (auto& bit : bits) {
        Product p;
        p.flags = bit.flags;
        p.look = 2;
        p.hideLink = 0;
        p.launch = "";
        Handle(9, p.Build());
        // Each flag bit sets only its own member.
        for (auto& other : bits) EXPECT_EQ(*other.member, other.member == bit.member) << int(bit.flags);
        EXPECT_EQ(g.rebootWanted, g.rebootRequired);
        EXPECT_EQ(g.layoutOffset, 0u);
        EXPECT_EQ(g.welcomeUsesHeaderColor, 0);
        EXPECT_EQ(g.backgroundHasCaption, 1);
        EXPECT_EQ(g.hideMakerLink, 0);
        EXPECT_EQ(g.launchChosen, 0);
        EXPECT_EQ(g.readmeChosen, 0);
    }
}

TEST_F(Records, ProductFontsFallBack) {
    // The fake reports these two faces as missing. A missing face, matched regardless of case,
    // falls back to "MS Sans Serif". An empty face asks for Tahoma, which is missing here too.
    fakeMachine.missingFonts[0] = "Fancy Face";
    fakeMachine.missingFonts[1] = "Tahoma";
    // Colours are read as hex with 0x or as decimal, and a missing colour gives 0. So 16 is 0x10
    // and is stored as 0x100000.
    struct { const char* item; const char* face; uint32_t color; } cases[] = {
        {"Verdana,0xFF0000", "Verdana", 0x0000FF},
        {",0x00FF00", "MS Sans Serif", 0x00FF00},         // empty: Tahoma, missing here
        {"fancy face,16", "MS Sans Serif", 0x100000},      // decimal colour
        {"Courier New", "Courier New", 0},                 // no colour: black
        {"", "MS Sans Serif", 0},
    };
    for (auto& c : cases) {
        Product p;
        p.bodyFont = c.item;
        p.titleFont = c.item;
        Handle(9, p.Build());
        EXPECT_STREQ(g.bodyFontFace, c.face) << c.item;
        EXPECT_STREQ(g.titleFontFace, c.face) << c.item;
        EXPECT_EQ(g.bodyTextColor, c.color) << c.item;
    }
    ResetFakeMachine();
    Product p;
    p.bodyFont = ",1";
    Handle(9, p.Build());
    // With Tahoma available, an empty face stays Tahoma.
    EXPECT_STREQ(g.bodyFontFace, "Tahoma");

    // Longer than the buffer's 31 characters: cut, and the cut name is asked for.
    p.bodyFont = std::string(40, 'F') + ",0x10";
    fakeMachine.missingFonts[0] = nullptr;
    Handle(9, p.Build());
    // Forty F's are cut to 31 before the face is checked.
    EXPECT_EQ(std::string(g.bodyFontFace), std::string(31, 'F'));
    fakeMachine.missingFonts[0] = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";   // 31
    Handle(9, p.Build());
    // The cut name is the one checked, so it falls back once it is reported missing.
    EXPECT_STREQ(g.bodyFontFace, "MS Sans Serif");
}

TEST_F(Records, ProductReadsThePreviousInstallFolder) {
    Handle(1, Rec().Text("%INSTALLPATH%").Text("C:\\Default"));
    fakeMachine.registryRoot = "hklm";
    fakeMachine.registryKey = "Software\\Acme";
    fakeMachine.registryValue = "Path";
    fakeMachine.registryData = "D:\\Acme";
    Handle(9, Product().Build());
    // The registry data replaces the value of the existing variable rather than adding a new one.
    EXPECT_EQ(Str(GetVariable("%InstallPath%")), "D:\\Acme");
    EXPECT_EQ(TextListCount(g.variableNames), 1);   // replaced, not added

    // Unreadable value: the default stays.
    Handle(1, Rec().Text("%Other%").Text("x"));
    SetVariable("%InstallPath%", "C:\\Default");
    // The lookup names "Path", which no longer matches the fake's value name, so the read fails
    // and the current value stays.
    fakeMachine.registryValue = "Elsewhere";
    Handle(9, Product().Build());
    EXPECT_EQ(Str(GetVariable("%InstallPath%")), "C:\\Default");
}

TEST_F(Records, RepeatedProductReplacesItsTexts) {
    Handle(9, Product().Build());
    Product second;
    second.keyName = "Second";
    second.displayName = "Second Product";
    second.launch = "";
    Handle(9, second.Build());
    EXPECT_EQ(Str(g.productKeyName), "Second");
    EXPECT_EQ(Str(g.setupCaption), "Second Product Setup");
    // A later product record replaces the earlier texts, and an empty launch path also clears
    // launchChosen.
    EXPECT_EQ(Str(g.launchProgramPath), "");
    EXPECT_EQ(g.launchChosen, 0);
}

TEST_F(Records, ShortcutsStoredUnchangedAndMarked) {
    SetMacro("<Desktop>", "C:\\Desk");
    // The link's folder macro, of any case, decides which flags are set: <Programs> the group,
    // <Desktop> or <CommonDesktop> the desktop, <QuickLaunch> quick launch. <StartMenu> sets none.
    struct { const char* text; uint8_t group, desktop, quick; } cases[] = {
        {"<Programs>\\%SHORTCUTSGROUP%\\Edit.lnk,%InstallPath%\\edit.exe", 1, 0, 0},
        {"<desktop>\\Edit.lnk,x", 0, 1, 0},
        {"<CommonDesktop>\\Edit.lnk,x", 0, 1, 0},
        {"<QuickLaunch>\\Edit.lnk,x", 0, 0, 1},
        {"<StartMenu>\\Edit.lnk,x", 0, 0, 0},
    };
    for (auto& c : cases) {
        // These flags are reset before each case because the records only ever set them.
        g.hasGroupShortcuts = g.createGroup = g.hasDesktopShortcuts = g.createDesktopShortcuts = 0;
        g.hasQuickLaunchShortcuts = g.createQuickLaunchShortcuts = 0;
        Handle(10, Rec().Text(c.text));
        EXPECT_EQ(g.hasGroupShortcuts, c.group) << c.text;
        EXPECT_EQ(g.createGroup, c.group) << c.text;
        EXPECT_EQ(g.hasDesktopShortcuts, c.desktop) << c.text;
        EXPECT_EQ(g.createDesktopShortcuts, c.desktop) << c.text;
        EXPECT_EQ(g.hasQuickLaunchShortcuts, c.quick) << c.text;
        EXPECT_EQ(g.createQuickLaunchShortcuts, c.quick) << c.text;
    }
    ASSERT_EQ(TextListCount(g.shortcutList), 5);
    EXPECT_EQ(Str(TextListGetAt(g.shortcutList, 1)), "<desktop>\\Edit.lnk,x");   // not expanded
}

TEST_F(Records, FieldListsExpandedIntoTheirLists) {
    SetMacro("<ProgramFiles>", "C:\\PF");
    struct { int32_t type; TextList* list; } cases[] = {
        {11, g.registryList}, {12, g.iniList}, {15, g.associationList}, {17, g.captionList}};
    for (auto& c : cases) {
        Handle(c.type, Rec().Text("a,<ProgramFiles>\\x,%InstallPath%"));
        Handle(c.type, Rec().Text("\"Hello, world\",right"));
        EXPECT_EQ(Items(c.list), (std::vector<std::string>{"a,C:\\PF\\x,%InstallPath%", "\"Hello, world\",right"}))
            << c.type;
    }
}

TEST_F(Records, ActionsGoToTheListOfTheirStage) {
    SetMacro("<ProgramFiles>", "C:\\PF");
    // The stage field picks the list. Empty means after the installation, pages[10]. 0 is the
    // start lists, -1 the uninstall lists, and 1 to 12 pages[stage-1]. Hex such as "0x3" is read
    // too.
    struct { const char* stage; TextList* launches; TextList* dllCalls; } cases[] = {
        {"", g.pages[10].exitLaunches, g.pages[10].exitDllCalls},   // after the installation
        {"0", g.startLaunchList, g.startDllCallList},
        {"-1", g.uninstallLaunchList, g.uninstallDllCallList},
        {"1", g.pages[0].exitLaunches, g.pages[0].exitDllCalls},
        {"12", g.pages[11].exitLaunches, g.pages[11].exitDllCalls},
        {"0x3", g.pages[2].exitLaunches, g.pages[2].exitDllCalls},
    };
    for (auto& c : cases) {
        std::string stage = c.stage;
        // The stage field is removed from the stored text and fields past the sixth are dropped,
        // so "extra" is lost.
        Handle(13, Rec().Text("open,<ProgramFiles>\\a.html,," + stage + ",0,1,2,extra"));
        Handle(14, Rec().Text("<ProgramFiles>\\a.dll,DllRegisterServer,x,y," + stage + ",0,5"));
        EXPECT_EQ(Items(c.launches), std::vector<std::string>{"open,C:\\PF\\a.html,,0,1,2"}) << stage;
        EXPECT_EQ(Items(c.dllCalls), std::vector<std::string>{"C:\\PF\\a.dll,DllRegisterServer,x,y,0,5"}) << stage;
        // Clearing the lists keeps each case to its own items.
        TextListClear(c.launches);
        TextListClear(c.dllCalls);
    }
    // Few fields: the missing ones are stored empty.
    Handle(13, Rec().Text("prog.exe"));
    // Missing fields are filled in as empty, so the stored text always has six fields.
    EXPECT_EQ(Items(g.pages[10].exitLaunches), std::vector<std::string>{"prog.exe,,,,,"});
    TextListClear(g.pages[10].exitLaunches);

    // Stages without a list are never run: dropped.
    for (const char* stage : {"13", "-2", "100"}) {
        Handle(13, Rec().Text(std::string("open,x,,") + stage));
        Handle(14, Rec().Text(std::string("a.dll,f,,,") + stage));
    }
    for (const std::string& text : AllTexts()) {
        EXPECT_EQ(text.find("open,x"), std::string::npos) << text;
        EXPECT_EQ(text.find("a.dll,f"), std::string::npos) << text;
    }
}

TEST_F(Records, RequirementsLastWins) {
    // A type 16 record holds four texts and a U8 admin flag. A later record replaces all five.
    Handle(16, Rec().Text("98").Text("8.1").Text("5.5SP2").Text("2000").U8(1));
    EXPECT_EQ(Str(g.minWindows), "98");
    EXPECT_EQ(Str(g.minDirectX), "8.1");
    EXPECT_EQ(Str(g.minInternetExplorer), "5.5SP2");
    EXPECT_EQ(Str(g.minAccess), "2000");
    EXPECT_EQ(g.adminRequired, 1);
    Handle(16, Rec().Text("xp").Text("").Text("").Text("").U8(0));
    EXPECT_EQ(Str(g.minWindows), "xp");
    EXPECT_EQ(Str(g.minDirectX), "");
    EXPECT_EQ(g.adminRequired, 0);
}

TEST_F(Records, UnknownTypesAreSkipped) {
    Script s;
    // Types 0, 18, -2 and 1000 are skipped without failing the walk, and only the licence is
    // stored.
    s.Add(0, Rec().Text("zero")).Add(18, Rec().Text("eighteen")).Add(-2, Rec().Text("x"));
    s.Add(1000, Rec().Text("y")).Add(3, Rec().Text("licence"));
    std::vector<uint8_t> script = s.Finish();
    EXPECT_TRUE(Walk(script));
    EXPECT_EQ(Str(g.licenseText), "licence");
    EXPECT_EQ(AllTexts(), std::vector<std::string>{"licence"});
}
