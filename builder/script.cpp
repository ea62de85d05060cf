#include "script.h"

#include <cstdio>

std::string FontItem(const std::string& face, uint32_t rrggbb) {
    char color[16];
    snprintf(color, sizeof color, "0x%06X", unsigned(rrggbb & 0xFFFFFF));
    return face + "," + color;
}

void AddVariableRecord(ScriptWriter& script, const ProjectVariable& v) {
    script.Add(kRecordVariable, RecordData().Text(v.name).Text(v.value));
}

void AddProductRecord(ScriptWriter& script, const ProductSettings& p) {
    uint8_t look = (p.welcomeUsesHeaderColor ? kLookWelcomeUsesHeaderColor : 0) |
                   (p.backgroundHasCaption ? kLookBackgroundHasCaption : 0);
    uint8_t options = (p.compactLayout ? kOptionCompactLayout : 0) |
                      (p.offerGroupOption ? kOptionOfferGroup : 0) |
                      (p.offerDesktopOption ? kOptionOfferDesktop : 0) |
                      (p.offerQuickLaunchOption ? kOptionOfferQuickLaunch : 0) |
                      (p.rebootRequired ? kOptionRebootRequired : 0) |
                      (p.createUninstaller ? kOptionCreateUninstaller : 0);
    RecordData d;
    d.Text(p.keyName)
        .Text(p.displayName)
        .Text(FontItem(p.bodyFontFace, p.bodyTextColor))
        .U32(p.pageColor)
        .U32(p.buttonAreaColor)
        .Text(FontItem(p.titleFontFace, p.titleTextColor))
        .U32(p.headerColor)
        .U8(look)
        .Text(p.previousInstall)
        .Text(p.launchProgramPath)
        .Text(p.readmePath)
        .U8(options)
        .U8(p.hideMakerLink ? 1 : 0);
    script.Add(kRecordProduct, d);
}

std::vector<uint8_t> WriteSetupScript(const Project& project, size_t* recordCount) {
    ScriptWriter script;
    for (const ProjectVariable& v : project.variables) AddVariableRecord(script, v);
    // The product record comes before anything that depends on the layout
    // it chooses (the page switches).
    AddProductRecord(script, project.product);
    if (recordCount) *recordCount = script.recordCount();
    return script.Finish();
}
