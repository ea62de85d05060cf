#include "requirements.h"
#include "detection.h"
#include "state.h"
#include "text.h"

namespace {

enum DemandKind { kWindowsDemand, kIeDemand, kDirectXDemand, kAccessDemand, kDemandKinds };

// The tokens of each kind in the order of their thresholds, each kind ended by
// an empty text. DirectX thresholds come from the token itself (major << 8 |
// minor); the others count up from the kind's first threshold. The display
// name is the kind's prefix and the token with a blank between a digit and a
// letter that follows it ("Microsoft Windows 98 SE"), and Server 2003 is
// called "Microsoft Windows 2003 Server".
const char kTokens[] =
    "95OSR2\0NT4\0" "98\0" "98SE\0ME\0" "2000\0XP\0" "2003\0\0"
    "3.0\0" "3.01\0" "3.02\0" "4.0\0" "4.01\0" "4.01SP1\0" "4.01SP2\0" "5.0\0" "5.01\0" "5.01SP1\0"
    "5.01SP2\0" "5.01SP3\0" "5.5\0" "5.5SP1\0" "5.5SP2\0" "6.0\0" "6.0SP1\0\0"
    "1.0\0" "2.0\0" "3.0\0" "5.0\0" "6.0\0" "6.1\0" "7.0\0" "8.0\0" "8.1\0" "9.0\0\0"
    "97\0" "97SR1\0" "97SR2\0" "2000\0" "2000SR1\0" "2000SR2\0XP\0";
const char* const kPrefixes[kDemandKinds] = {"Microsoft Windows ", "Internet Explorer ", "DirectX ",
                                             "Microsoft Access "};
const uint8_t kFirstThreshold[kDemandKinds] = {2, 3, 0, 1};

char* const* const kDemands[kDemandKinds] = {&g.minWindows, &g.minInternetExplorer, &g.minDirectX, &g.minAccess};
const int32_t* const kMeasured[kDemandKinds] = {&g.windowsVersion, &g.ieVersion, &g.directXVersion,
                                                &g.accessVersion};
const char** const kNames[kDemandKinds] = {&g.missingWindowsName, &g.missingIeName, &g.missingDirectXName,
                                           &g.missingAccessName};

char missingName[48];

char* Append(char* out, const char* text) {
    while (*text) *out++ = *text++;
    return out;
}

}  // namespace

int CheckRequirements(bool windowsNT) {
    for (const char** name : kNames) *name = nullptr;
    if (TextsEqual(g.minWindows, "NT", false) && !windowsNT) return kWindowsNTMissing;
    const char* entry = kTokens;
    for (int kind = kWindowsDemand; kind < kDemandKinds; ++kind, ++entry) {
        if (kind == kIeDemand && g.adminRequired && windowsNT && !g.isAdministrator) return kAdministratorMissing;
        for (int threshold = kFirstThreshold[kind]; *entry; ++threshold, entry += TextLength(entry) + 1) {
            if (!TextsEqual(*kDemands[kind], entry, false)) continue;
            if (kind == kDirectXDemand) threshold = (entry[0] - '0') << 8 | (entry[2] - '0');
            if (*kMeasured[kind] >= threshold) continue;
            char* out = Append(missingName, kPrefixes[kind]);
            for (const char* p = entry; *p; ++p) {
                if (p > entry && p[-1] <= '9' && *p >= 'A') *out++ = ' ';
                *out++ = *p;
            }
            if (threshold == kWindows2003 && kind == kWindowsDemand) out = Append(out, " Server");
            *out = 0;
            *kNames[kind] = missingName;
            return kWindowsTooOld + kind;
        }
    }
    return kRequirementsMet;
}
