#include "requirements.h"
#include "state.h"
#include "text.h"

namespace {

enum DemandKind { kWindowsDemand, kIeDemand, kDirectXDemand, kAccessDemand, kDemandKinds };

// Each kind's tokens in the order of their thresholds. The display name is the
// kind's prefix and the token with a blank between a digit and a letter that
// follows it; text after a blank belongs to the name only. DirectX thresholds
// come from the token itself (major << 8 | minor); the others count up from
// the kind's first threshold.
const char* const kTokens[kDemandKinds] = {
    "95OSR2\0NT4\0" "98\0" "98SE\0ME\0" "2000\0XP\0" "2003 Server\0",
    "3.0\0" "3.01\0" "3.02\0" "4.0\0" "4.01\0" "4.01SP1\0" "4.01SP2\0" "5.0\0" "5.01\0" "5.01SP1\0"
    "5.01SP2\0" "5.01SP3\0" "5.5\0" "5.5SP1\0" "5.5SP2\0" "6.0\0" "6.0SP1\0",
    "1.0\0" "2.0\0" "3.0\0" "5.0\0" "6.0\0" "6.1\0" "7.0\0" "8.0\0" "8.1\0" "9.0\0",
    "97\0" "97SR1\0" "97SR2\0" "2000\0" "2000SR1\0" "2000SR2\0XP\0",
};
const char* const kPrefixes[kDemandKinds] = {"Microsoft Windows ", "Internet Explorer ", "DirectX ",
                                             "Microsoft Access "};
const uint8_t kFirstThreshold[kDemandKinds] = {2, 3, 0, 1};

char* const* const kDemands[kDemandKinds] = {&g.minWindows, &g.minInternetExplorer, &g.minDirectX, &g.minAccess};
const int32_t* const kMeasured[kDemandKinds] = {&g.windowsVersion, &g.ieVersion, &g.directXVersion,
                                                &g.accessVersion};
const char** const kNames[kDemandKinds] = {&g.missingWindowsName, &g.missingIeName, &g.missingDirectXName,
                                           &g.missingAccessName};

char missingName[48];

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether demand is the token at the start of entry (up to a blank or its end).
bool IsToken(const char* demand, const char* entry) {
    if (!demand) return false;
    for (;; ++demand, ++entry) {
        char e = *entry == ' ' ? 0 : *entry;
        if (UpperChar(*demand) != UpperChar(e)) return false;
        if (!e) return true;
    }
}

// Whether the demand of this kind is a token whose threshold the measured value
// does not reach; the token's display name then goes to missingName.
bool IsUnmet(int kind) {
    const char* entry = kTokens[kind];
    for (int threshold = kFirstThreshold[kind]; *entry; ++threshold, entry += TextLength(entry) + 1) {
        if (!IsToken(*kDemands[kind], entry)) continue;
        if (kind == kDirectXDemand) threshold = (entry[0] - '0') << 8 | (entry[2] - '0');
        if (*kMeasured[kind] >= threshold) return false;
        char* out = missingName;
        for (const char* p = kPrefixes[kind]; *p;) *out++ = *p++;
        for (const char* p = entry; *p; ++p) {
            if (p > entry && IsDigit(p[-1]) && *p >= 'A') *out++ = ' ';
            *out++ = *p;
        }
        *out = 0;
        return true;
    }
    return false;
}

}  // namespace

int CheckRequirements(bool windowsNT) {
    for (const char** name : kNames) *name = nullptr;
    if (TextsEqual(g.minWindows, "NT", false) && !windowsNT) return kWindowsNTMissing;
    for (int kind = kWindowsDemand; kind < kDemandKinds; ++kind) {
        if (kind == kIeDemand && g.adminRequired && windowsNT && !g.isAdministrator) return kAdministratorMissing;
        if (IsUnmet(kind)) {
            *kNames[kind] = missingName;
            return kWindowsTooOld + kind;
        }
    }
    return kRequirementsMet;
}
