// The script's demands on the machine (type 16 record) against what start-up
// measured.
#pragma once

// Result codes of CheckRequirements.
enum RequirementResult {
    kRequirementsMet = 0,
    kAdministratorMissing = 1,    // administrator rights demanded on NT
    kWindowsNTMissing = 2,        // "NT" demanded on the Windows 9x family
    kWindowsTooOld = 3,           // names in g.missingWindowsName
    kIeTooOld = 4,                // g.missingIeName
    kDirectXTooOld = 5,           // g.missingDirectXName
    kAccessTooOld = 6,            // g.missingAccessName
};

// Compares g.minWindows, g.minInternetExplorer, g.minDirectX, g.minAccess
// (tokens, any case; an empty or unknown token demands nothing) and
// g.adminRequired with the measured values and returns the first unmet demand.
// windowsNT is the caller's IsWindowsNT(). The record handler stores the raw
// tokens; only this check knows what they mean.
int CheckRequirements(bool windowsNT);
