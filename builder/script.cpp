/*
 * Turns a Project into its setup script. The field helpers turn each action into one
 * comma-separated text, and AddProductRecord packs the product settings into a fixed sequence of
 * items. WriteSetupScript sends every record through one ScriptWriter in a fixed order and returns
 * the finished bytes. A numeric field equal to the value the setup assumes is written empty, and
 * JoinFields drops empty fields at the end, so default settings shorten the list.
 */
#include "script.h"

#include <cstdio>

namespace {

std::string Number(int64_t v) { return std::to_string(v); }

// A number field whose empty form the setup reads as fallback.
std::string NumberOr(int64_t v, int64_t fallback) { return v == fallback ? std::string() : Number(v); }

// A flag is "1" when set and empty otherwise, so a false flag at the end of a list is dropped.
std::string Flag(bool on) { return on ? "1" : ""; }

std::string HexColor(uint32_t rrggbb) {
    char buf[16];
    // Masks to the low 24 bits and pads to six hex digits: 0xFF000080 gives "0x000080".
    snprintf(buf, sizeof buf, "0x%06X", unsigned(rrggbb & 0xFFFFFF));
    return buf;
}

}  // namespace

// Example: ("Tahoma", 0x336699) gives "Tahoma,0x336699".
std::string FontItem(const std::string& face, uint32_t rrggbb) { return face + "," + HexColor(rrggbb); }

std::string JoinFields(const std::vector<std::string>& fields) {
    size_t n = fields.size();
    while (n && fields[n - 1].empty()) --n;
    std::string out;
    for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + fields[i];
    return out;
}

std::string ShortcutFields(const ProjectShortcut& s) {
    // Icon index 0, show command kShowNormal, hot key 0 and shared off are all written empty.
    return JoinFields({s.link, s.target, s.arguments, s.workingFolder, s.iconFile, NumberOr(s.iconIndex, 0),
                       NumberOr(s.showCommand, kShowNormal), NumberOr(s.hotKey, 0), Flag(s.shared)});
}

std::string RegistryFields(const ProjectRegistryValue& v) {
    // The root is always written as a number, even when it is 0, so the list never trims below it.
    return JoinFields({Number(v.root), v.keyPath, v.valueName, NumberOr(v.valueType, kRegistryString), v.data});
}

std::string IniFields(const ProjectIniEntry& e) {
    return JoinFields({e.file, e.section, e.key, e.value, Flag(e.append)});
}

std::string ProgramFields(const ProjectProgram& p) {
    // Waiting and running once are on by default, so only false writes "0". A program with the
    // default stage, wait, once and show mode ends after its working folder.
    return JoinFields({p.verb, p.file, p.workingFolder, NumberOr(p.stage, kStageAfterInstall),
                       p.wait ? "" : "0", p.once ? "" : "0", NumberOr(p.showMode, kLaunchShowNormal)});
}

std::string DllCallFields(const ProjectDllCall& c) {
    // The error value is written only when hasErrorValue is set, so an error value of 0 can still
    // appear as "0".
    return JoinFields({c.dll, c.function, c.argument1, c.argument2, NumberOr(c.stage, kStageAfterInstall),
                       c.once ? "" : "0", c.hasErrorValue ? Number(c.errorValue) : ""});
}

std::string AssociationFields(const ProjectAssociation& a) {
    return JoinFields({a.extension, a.className, a.contentType, a.description, a.infoTip, a.command,
                       a.iconFile, NumberOr(a.iconIndex, 0)});
}

std::string CaptionFields(const ProjectCaption& c) {
    // The text is wrapped in double quotes so that it may hold commas; SplitFieldList with
    // quotedFirst takes field 0 from between the first two quotes. The position and the colour are
    // always written, so trimming never goes past the colour field. The shadow colour appears only
    // with a nonzero shadow offset.
    return JoinFields({"\"" + c.text + "\"", c.fromRight ? "right" : "left", c.fromBottom ? "bottom" : "top",
                       Number(c.x), Number(c.y), c.fontFace, NumberOr(c.fontSize, 0), NumberOr(c.charWidth, 0),
                       NumberOr(c.weight, 0), Flag(c.italic), Flag(c.underline), HexColor(c.color),
                       NumberOr(c.shadowOffset, 0), c.shadowOffset ? HexColor(c.shadowColor) : ""});
}

void AddVariableRecord(ScriptWriter& script, const ProjectVariable& v) {
    // Two NUL-ended texts: the name, then the value.
    script.Add(kRecordVariable, RecordData().Text(v.name).Text(v.value));
}

void AddProductRecord(ScriptWriter& script, const ProductSettings& p) {
    // Each setting sets its own bit; a false setting leaves that bit at zero.
    uint8_t look = (p.welcomeUsesHeaderColor ? kLookWelcomeUsesHeaderColor : 0) |
                   (p.backgroundHasCaption ? kLookBackgroundHasCaption : 0);
    uint8_t options = (p.compactLayout ? kOptionCompactLayout : 0) |
                      (p.offerGroupOption ? kOptionOfferGroup : 0) |
                      (p.offerDesktopOption ? kOptionOfferDesktop : 0) |
                      (p.offerQuickLaunchOption ? kOptionOfferQuickLaunch : 0) |
                      (p.rebootRequired ? kOptionRebootRequired : 0) |
                      (p.createUninstaller ? kOptionCreateUninstaller : 0);
    RecordData d;
    // The order of these items is the record's layout, so moving or adding an item changes the
    // format that readers expect. The page and header colours go in as whole 32-bit values, while
    // the font colours are cut to 24 bits by FontItem.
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
    // Variables come first, one record each, in project order.
    for (const ProjectVariable& v : project.variables) AddVariableRecord(script, v);
    // The product record comes before anything that depends on the layout
    // it chooses (the page switches).
    AddProductRecord(script, project.product);

    RecordData pages;
    // One byte for each page switch, in the order of project.pages: 1 shows the page, 0 leaves it
    // out.
    for (bool on : project.pages) pages.U8(on ? 1 : 0);
    script.Add(kRecordPageSwitches, pages);

    RecordData languages;
    // A flag byte comes first, then one 16-bit index for each language. ReadScript in setup_report
    // reads the index at offset 1 as the default language.
    languages.U8(project.chooseUserLanguage ? 1 : 0);
    for (const ProjectLanguage& l : project.languages) languages.U16(l.file.index);
    script.Add(kRecordLanguages, languages);

    // Texts of every offered language: the pages shown, the uninstaller's
    // page and the message tables.
    for (const ProjectLanguage& l : project.languages)
        for (const auto& [slot, text] : l.file.texts) {
            auto [group, index] = slot;
            // Groups below kWizardPageCount are wizard pages, and their texts are dropped when
            // that page is switched off. Higher groups are always written.
            if (group < kWizardPageCount && !project.pages[group]) continue;
            // Layout: a 16-bit language index, a group byte, an index byte, then the NUL-ended
            // text.
            script.Add(kRecordLocalizedText, RecordData().U16(l.file.index).U8(group).U8(index).Text(text));
        }

    if (project.hasLicense) script.Add(kRecordLicense, RecordData().Text(project.licenseText));
    if (project.hasReadme) script.Add(kRecordReadme, RecordData().Text(project.readmeText));

    // Captions are written only along with the gradient, so a project whose background is not
    // present writes none of them.
    if (project.background.present) {
        script.Add(kRecordGradient,
                   RecordData().U32(project.background.topColor).U32(project.background.bottomColor));
        for (const ProjectCaption& c : project.background.captions)
            script.Add(kRecordCaption, RecordData().Text(CaptionFields(c)));
    }
    if (project.product.hasAccentColor)
        script.Add(kRecordAccentColor, RecordData().U32(project.product.accentColor));

    const ProjectRequirements& q = project.requirements;
    // The four requirement texts go in this order, then one byte for the admin flag.
    if (q.present)
        script.Add(kRecordRequirements, RecordData()
                                            .Text(q.windows)
                                            .Text(q.directX)
                                            .Text(q.internetExplorer)
                                            .Text(q.access)
                                            .U8(q.admin ? 1 : 0));

    // Each action becomes one record whose data is a single field-list text, in project order
    // within its kind.
    for (const ProjectShortcut& s : project.shortcuts)
        script.Add(kRecordShortcut, RecordData().Text(ShortcutFields(s)));
    for (const ProjectRegistryValue& v : project.registry)
        script.Add(kRecordRegistryValue, RecordData().Text(RegistryFields(v)));
    for (const ProjectIniEntry& e : project.iniEntries)
        script.Add(kRecordIniEntry, RecordData().Text(IniFields(e)));
    for (const ProjectProgram& p : project.programs)
        script.Add(kRecordProgram, RecordData().Text(ProgramFields(p)));
    for (const ProjectDllCall& c : project.dllCalls)
        script.Add(kRecordDllCall, RecordData().Text(DllCallFields(c)));
    for (const ProjectAssociation& a : project.associations)
        script.Add(kRecordAssociation, RecordData().Text(AssociationFields(a)));

    // The count covers only the records passed to Add; the terminator that Finish appends is not
    // counted.
    if (recordCount) *recordCount = script.recordCount();
    return script.Finish();
}
