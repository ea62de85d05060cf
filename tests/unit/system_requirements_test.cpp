// The requirements check: the demand tokens of the script against the
// measured machine, the order of the checks and the names in the messages.
#include <gtest/gtest.h>
#include <string>
#include "heap.h"
#include "requirements.h"
#include "state.h"

namespace {

// The fixture starts each test on a machine meeting the tested demands, so a test lowers only the
// measurements it studies. The result codes seen below are 0 for met, 1 for rights, 2 for NT, 3
// for Windows version, 4 for Internet Explorer, 5 for DirectX and 6 for Access.
class Requirements : public ::testing::Test {
protected:
    void SetUp() override {
        HeapStart();
        InitInstallerState();
        // Empties all four demand slots, releasing any texts a previous test left there.
        Demand(nullptr, nullptr, nullptr, nullptr);
        // Administrator rights count only in tests that set adminRequired.
        g.adminRequired = 0;
        // A machine that meets everything.
        g.windowsVersion = 8;
        // The values 19, 0x900 and 7 are the thresholds of the highest Internet Explorer, DirectX
        // and Access tokens tested below.
        g.ieVersion = 19;
        g.directXVersion = 0x900;
        g.accessVersion = 7;
        g.isAdministrator = 1;
    }
    void TearDown() override { Demand(nullptr, nullptr, nullptr, nullptr); }

    // Replaces the four demand texts on g, in the order Windows, Internet Explorer, DirectX,
    // Access. Each old text is released first, and a null argument leaves its slot null.
    void Demand(const char* windows, const char* ie, const char* directX, const char* access) {
        char** slots[] = {&g.minWindows, &g.minInternetExplorer, &g.minDirectX, &g.minAccess};
        const char* texts[] = {windows, ie, directX, access};
        for (int i = 0; i < 4; ++i) {
            MemRelease(*slots[i]);
            *slots[i] = texts[i] ? CopyText(texts[i]) : nullptr;
        }
    }

    // The result and the one name the check set ("" for none; "!" if more than one).
    std::pair<int, std::string> Check(bool windowsNT = true) {
        // windowsNT tells the check whether the machine is of the NT family (true) or the 9x
        // family (false).
        int result = CheckRequirements(windowsNT);
        const char* names[] = {g.missingWindowsName, g.missingIeName, g.missingDirectXName, g.missingAccessName};
        std::string name;
        for (const char* n : names)
            if (n) name = name.empty() ? n : "!";
        return {result, name};
    }
};

using Result = std::pair<int, std::string>;

// Null and empty demands both count as none, even on an unknown Windows with every component at 0
// and no rights.
TEST_F(Requirements, NothingDemandedIsMet) {
    g.windowsVersion = 0;
    g.ieVersion = g.directXVersion = g.accessVersion = 0;
    g.isAdministrator = 0;
    EXPECT_EQ(Check(), Result(0, ""));
    Demand("", "", "", "");
    EXPECT_EQ(Check(false), Result(0, ""));
}

TEST_F(Requirements, WindowsTokens) {
    struct Case {
        const char* token;
        int threshold;
        const char* name;
    } cases[] = {
        {"95OSR2", 2, "Microsoft Windows 95 OSR2"}, {"NT4", 3, "Microsoft Windows NT4"},
        {"98", 4, "Microsoft Windows 98"},          {"98SE", 5, "Microsoft Windows 98 SE"},
        {"ME", 6, "Microsoft Windows ME"},          {"2000", 7, "Microsoft Windows 2000"},
        {"XP", 8, "Microsoft Windows XP"},          {"2003", 9, "Microsoft Windows 2003 Server"},
    };
    for (const Case& c : cases) {
        Demand(c.token, nullptr, nullptr, nullptr);
        // threshold is the first Windows code that meets the token. One below it fails with result
        // 3 and the product name.
        g.windowsVersion = c.threshold - 1;
        EXPECT_EQ(Check(), Result(3, c.name)) << c.token;
        g.windowsVersion = c.threshold;
        EXPECT_EQ(Check(), Result(0, "")) << c.token;
        // Later Windows (10) meets every demand.
        g.windowsVersion = 10;
        EXPECT_EQ(Check(), Result(0, "")) << c.token;
    }
    // Tokens in any case; NT 4.0 ranks below Windows 98.
    Demand("98se", nullptr, nullptr, nullptr);
    // Tokens match in any case. The codes rank NT4 (3) below 98 (4), so a 98 SE demand fails on
    // NT4, while an NT4 demand holds on 98 (code 4).
    g.windowsVersion = 3;
    EXPECT_EQ(Check(), Result(3, "Microsoft Windows 98 SE"));
    Demand("nt4", nullptr, nullptr, nullptr);
    g.windowsVersion = 4;
    EXPECT_EQ(Check(), Result(0, ""));
    // An unrecognised Windows (0) fails every known demand.
    Demand("95osr2", nullptr, nullptr, nullptr);
    g.windowsVersion = 0;
    EXPECT_EQ(Check(), Result(3, "Microsoft Windows 95 OSR2"));
}

TEST_F(Requirements, NTDemand) {
    // An "NT" demand checks only the family. It holds on any NT code and fails on 9x with result 2
    // and no name, whatever the version code.
    Demand("nt", nullptr, nullptr, nullptr);
    g.windowsVersion = 8;
    EXPECT_EQ(Check(true), Result(0, ""));
    g.windowsVersion = 4;
    EXPECT_EQ(Check(false), Result(2, ""));
    // "NT" is no token of the version table: a 9x code does not matter on NT.
    g.windowsVersion = 0;
    EXPECT_EQ(Check(true), Result(0, ""));
}

TEST_F(Requirements, UnknownTokensDemandNothing) {
    // Tokens that differ from the tables by spaces, spelling or extra text demand nothing, even
    // from a machine measured as all zeros.
    g.windowsVersion = g.ieVersion = g.directXVersion = g.accessVersion = 0;
    for (const char* token : {"95", "NT 4", "XP ", " XP", "Vista", "2003 Server", "2003 ", "10", "4.01 SP1",
                              "9", "9.0c", "97 SR1", "XPSP2"}) {
        Demand(token, token, token, token);
        EXPECT_EQ(Check(), Result(0, "")) << token;
    }
}

TEST_F(Requirements, InternetExplorerTokens) {
    const char* tokens[] = {"3.0",     "3.01",    "3.02",    "4.0",     "4.01",  "4.01SP1",
                            "4.01SP2", "5.0",     "5.01",    "5.01SP1", "5.01SP2", "5.01SP3",
                            "5.5",     "5.5SP1",  "5.5SP2",  "6.0",     "6.0SP1"};
    const char* names[] = {"3.0",      "3.01",     "3.02",     "4.0",      "4.01",  "4.01 SP1",
                           "4.01 SP2", "5.0",      "5.01",     "5.01 SP1", "5.01 SP2", "5.01 SP3",
                           "5.5",      "5.5 SP1",  "5.5 SP2",  "6.0",      "6.0 SP1"};
    for (int i = 0; i < 17; ++i) {
        Demand(nullptr, tokens[i], nullptr, nullptr);
        // Token i needs Internet Explorer code i + 3, so "3.0" needs 3 and "6.0SP1" needs 19. Code
        // i + 2 fails with result 4 and a name that spells SP after a space.
        g.ieVersion = i + 2;
        EXPECT_EQ(Check(), Result(4, std::string("Internet Explorer ") + names[i])) << tokens[i];
        g.ieVersion = i + 3;
        EXPECT_EQ(Check(), Result(0, "")) << tokens[i];
    }
    // A code above the highest token, here 20, still passes, and the SP suffix matches in lower
    // case.
    Demand(nullptr, "6.0sp1", nullptr, nullptr);
    g.ieVersion = 20;
    EXPECT_EQ(Check(), Result(0, ""));
}

TEST_F(Requirements, DirectXTokens) {
    struct Case {
        const char* token;
        int threshold;
    } cases[] = {{"1.0", 0x100}, {"2.0", 0x200}, {"3.0", 0x300}, {"5.0", 0x500}, {"6.0", 0x600},
                 {"6.1", 0x601}, {"7.0", 0x700}, {"8.0", 0x800}, {"8.1", 0x801}, {"9.0", 0x900}};
    // Each token demands the packed major-minor value, so "6.1" needs 0x601 and fails on 0x600
    // with result 5, naming the token as written.
    for (const Case& c : cases) {
        Demand(nullptr, nullptr, c.token, nullptr);
        g.directXVersion = c.threshold - 1;
        EXPECT_EQ(Check(), Result(5, std::string("DirectX ") + c.token)) << c.token;
        g.directXVersion = c.threshold;
        EXPECT_EQ(Check(), Result(0, "")) << c.token;
    }
    // A DirectX 3 whose primary surface could not be made (0x301) meets "3.0".
    Demand(nullptr, nullptr, "3.0", nullptr);
    g.directXVersion = 0x301;
    EXPECT_EQ(Check(), Result(0, ""));
}

TEST_F(Requirements, AccessTokens) {
    const char* tokens[] = {"97", "97SR1", "97SR2", "2000", "2000SR1", "2000SR2", "XP"};
    const char* names[] = {"97", "97 SR1", "97 SR2", "2000", "2000 SR1", "2000 SR2", "XP"};
    for (int i = 0; i < 7; ++i) {
        Demand(nullptr, nullptr, nullptr, tokens[i]);
        // Token i needs Access code i + 1, so "97" needs 1 and "XP" needs 7. Code i fails with
        // result 6.
        g.accessVersion = i;
        EXPECT_EQ(Check(), Result(6, std::string("Microsoft Access ") + names[i])) << tokens[i];
        g.accessVersion = i + 1;
        EXPECT_EQ(Check(), Result(0, "")) << tokens[i];
    }
}

TEST_F(Requirements, AdministratorOnlyOnNT) {
    g.adminRequired = 1;
    g.isAdministrator = 0;
    // A missing rights demand gives result 1 with no name.
    EXPECT_EQ(Check(true), Result(1, ""));
    EXPECT_EQ(Check(false), Result(0, ""));   // the 9x family has no administrators
    g.isAdministrator = 1;
    EXPECT_EQ(Check(true), Result(0, ""));
}

// Meets the demands one at a time to show the check order: the Windows version first, then rights,
// then Internet Explorer, DirectX and Access. Each result names only the first unmet demand.
TEST_F(Requirements, FirstUnmetDemandWins) {
    Demand("XP", "6.0", "9.0", "97");
    g.adminRequired = 1;
    g.isAdministrator = 0;
    g.windowsVersion = 7;
    g.ieVersion = g.directXVersion = g.accessVersion = 0;
    EXPECT_EQ(Check(false), Result(3, "Microsoft Windows XP"));   // Windows before NT and rights
    g.windowsVersion = 8;
    EXPECT_EQ(Check(true), Result(1, ""));                         // rights before the components
    g.isAdministrator = 1;
    EXPECT_EQ(Check(), Result(4, "Internet Explorer 6.0"));
    g.ieVersion = 18;
    EXPECT_EQ(Check(), Result(5, "DirectX 9.0"));
    g.directXVersion = 0x900;
    EXPECT_EQ(Check(), Result(6, "Microsoft Access 97"));
    g.accessVersion = 1;
    EXPECT_EQ(Check(), Result(0, ""));
    // An "NT" demand fails before anything else on the 9x family.
    Demand("NT", "6.0", nullptr, nullptr);
    g.ieVersion = 0;
    // With "NT" demanded, the family check returns 2 before the unmet Internet Explorer demand is
    // reached.
    EXPECT_EQ(Check(false), Result(2, ""));
}

// A passing check after a failing one reports no name, so the missing names do not carry over from
// the earlier failure.
TEST_F(Requirements, NamesAreClearedOnEveryCheck) {
    Demand(nullptr, "6.0", nullptr, nullptr);
    g.ieVersion = 1;
    EXPECT_EQ(Check(), Result(4, "Internet Explorer 6.0"));
    g.ieVersion = 19;
    EXPECT_EQ(Check(), Result(0, ""));
}

}  // namespace
