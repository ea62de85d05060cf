// The record walk over whole scripts, damaged scripts, and records cut short.
#include "script_fixture.h"

using RecordWalk = ScriptState;

namespace {

// One full record of every type.
std::vector<std::pair<int32_t, Rec>> EveryType() {
    Rec pages;
    for (int k = 0; k < 12; ++k) pages.U8(1);
    return {
        {1, Rec().Text("%NAME%").Text("value")},
        {2, pages},
        {3, Rec().Text("licence text")},
        {4, Rec().Text("readme text")},
        {5, Rec().U16(9).U8(0x60).U8(3).Text("general")},
        {5, Rec().U16(9).U8(2).U8(1).Text("page text")},
        {6, Rec().U8(1).U16(9).U16(7)},
        {7, Rec().U32(0x102030).U32(0x405060)},
        {8, Rec().U32(0x00C88C00)},
        {9, Rec().Text("Key").Text("Display").Text("Arial,0x10").U32(1).U32(2).Text("Tahoma,0x20")
                .U32(3).U8(3).Text("HKLM,Software\\X,Path").Text("run.exe").Text("readme.txt")
                .U8(0x3F).U8(1)},
        {10, Rec().Text("<Desktop>\\a.lnk,target")},
        {11, Rec().Text("2,Software\\X,Name,1,data")},
        {12, Rec().Text("win.ini,Section,Key,Value")},
        {13, Rec().Text("open,file.txt,,12")},
        {14, Rec().Text("x.dll,DllRegisterServer,,,0")},
        {15, Rec().Text(".abc,Abc.File,text/plain,Abc file")},
        {16, Rec().Text("NT").Text("8.1").Text("6.0").Text("2000").U8(1)},
        {17, Rec().Text("\"Caption, here\",right,bottom,10,10")},
    };
}

}  // namespace

TEST_F(RecordWalk, WholeScriptInOrder) {
    fakeMachine.userLanguage = 0x0407;
    Script s;
    for (auto& [type, rec] : EveryType()) s.Add(type, rec);
    std::vector<uint8_t> script = s.Finish();
    script.push_back(0x42);   // bytes after the terminator are not read
    ASSERT_TRUE(Walk(script));
    EXPECT_EQ(g.scriptCursor, script.data() + script.size() - 5);
    EXPECT_EQ(Str(GetVariable("%name%")), "value");
    EXPECT_EQ(g.pages[11].enabled, 1);
    EXPECT_EQ(g.pages[11].dialogId, 140u);   // type 2 came before type 9
    EXPECT_EQ(g.layoutOffset, 20u);
    EXPECT_EQ(Str(TextListGetAt(g.generalMessages[9], 3)), "general");
    EXPECT_EQ(Str(TextListGetAt(g.pages[2].texts[9], 1)), "page text");
    EXPECT_EQ(g.currentLanguage, 7);
    EXPECT_EQ(Str(g.setupCaption), "Display Setup");
    EXPECT_EQ(g.hasDesktopShortcuts, 1);
    EXPECT_EQ(Items(g.pages[11].exitLaunches), std::vector<std::string>{"open,file.txt,,,,"});
    EXPECT_EQ(Items(g.startDllCallList), std::vector<std::string>{"x.dll,DllRegisterServer,,,,"});
    EXPECT_EQ(Str(g.minWindows), "NT");
    EXPECT_EQ(TextListCount(g.captionList), 1);
}

TEST_F(RecordWalk, DamagedScriptsStopTheWalk) {
    Script s;
    s.Add(3, Rec().Text("kept"));
    std::vector<uint8_t> good = s.bytes;

    // A length that runs past the end.
    std::vector<uint8_t> script = good;
    Rec frame;
    frame.U32(4).U32(1000).Raw("short");
    script.insert(script.end(), frame.bytes.begin(), frame.bytes.end());
    EXPECT_FALSE(Walk(script));
    EXPECT_EQ(Str(g.licenseText), "kept");
    EXPECT_EQ(g.readmeText, nullptr);

    // No terminator; a terminator cut short; a header cut short.
    std::vector<std::vector<uint8_t>> tails = {{}, {0xFF, 0xFF}, {3, 0, 0, 0, 1, 0}};
    for (auto& tail : tails) {
        script = good;
        script.insert(script.end(), tail.begin(), tail.end());
        EXPECT_FALSE(Walk(script)) << tail.size();
    }
    script = good;
    script.insert(script.end(), 4, 0xFF);
    EXPECT_TRUE(Walk(script));
}

// Every record cut at every length, read from a buffer whose bytes after the
// cut are not NULs: nothing beyond the cut may end up in a stored text.
TEST_F(RecordWalk, RecordsCutShortReadOnlyTheirOwnBytes) {
    fakeMachine.registryRoot = "HKLM";
    fakeMachine.registryKey = "Software\\X";
    fakeMachine.registryValue = "Path";
    fakeMachine.registryData = "D:\\Old";
    for (auto& [type, rec] : EveryType()) {
        for (size_t cut = 0; cut <= rec.bytes.size(); ++cut) {
            std::vector<uint8_t> buffer(rec.bytes.begin(), rec.bytes.begin() + cut);
            buffer.insert(buffer.end(), {'#', '#', '#', 0});
            RecordHandler(type, buffer.data(), uint32_t(cut));
            for (const std::string& text : AllTexts())
                ASSERT_EQ(text.find('#'), std::string::npos) << "type " << type << " cut " << cut;
        }
    }
    // A product record cut inside its first text still gives a usable state.
    Rec cut = Rec().Raw("Acm");
    RecordHandler(9, cut.bytes.data(), 3);
    EXPECT_EQ(Str(g.productKeyName), "Acm");
    EXPECT_EQ(Str(g.productDisplayName), "");
    EXPECT_STREQ(g.bodyFontFace, "Tahoma");
    EXPECT_EQ(g.pageColor, 0u);
    EXPECT_EQ(g.hideMakerLink, 0);
    EXPECT_EQ(Str(g.setupCaption), " Setup");
}
