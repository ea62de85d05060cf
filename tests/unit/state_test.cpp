/*
 * Checks the start values that InitInstallerState gives the shared state g, including an accent
 * color packed with red in the lowest byte and a pointer-sized self-file handle compared as -1.
 */
#include <gtest/gtest.h>
#include <stdint.h>
#include "state.h"

TEST(InstallerState, StartValues) {
    InitInstallerState();
    EXPECT_EQ(g.currentLanguage, 9);
    EXPECT_EQ(g.noErrors, 1);
    EXPECT_EQ(g.gradientSteps, 200);
    EXPECT_EQ(g.accentColor & 0xFF, 0u);             // red, lowest byte
    EXPECT_EQ((g.accentColor >> 8) & 0xFF, 140u);    // green
    EXPECT_EQ((g.accentColor >> 16) & 0xFF, 200u);   // blue
    EXPECT_EQ(g.screenDpi, 96);
    EXPECT_EQ(g.wizardExitPage, -1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(g.selfFile), -1);
    EXPECT_EQ(g.commandArgCount, 0);
    EXPECT_EQ(g.silentMode, 0);
}
