// The setup script of a project: the records that describe the installation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "project.h"
#include "record_writer.h"

// Bits of the product record's look byte and option byte.
enum : uint8_t {
    kLookWelcomeUsesHeaderColor = 0x01,
    kLookBackgroundHasCaption = 0x02,
};
enum : uint8_t {
    kOptionCompactLayout = 0x01,
    kOptionOfferGroup = 0x02,
    kOptionOfferDesktop = 0x04,
    kOptionOfferQuickLaunch = 0x08,
    kOptionRebootRequired = 0x10,
    kOptionCreateUninstaller = 0x20,
};

// "Face,0xRRGGBB", the form of the product record's font items.
std::string FontItem(const std::string& face, uint32_t rrggbb);

// A field list: the fields joined by commas, empty fields at the end left
// out (the setup reads a missing field as an empty one).
std::string JoinFields(const std::vector<std::string>& fields);

// The field lists of the records of types 10 to 15 and 17.
std::string ShortcutFields(const ProjectShortcut& s);
std::string RegistryFields(const ProjectRegistryValue& v);
std::string IniFields(const ProjectIniEntry& e);
std::string ProgramFields(const ProjectProgram& p);
std::string DllCallFields(const ProjectDllCall& c);
std::string AssociationFields(const ProjectAssociation& a);
std::string CaptionFields(const ProjectCaption& c);

void AddVariableRecord(ScriptWriter& script, const ProjectVariable& variable);
void AddProductRecord(ScriptWriter& script, const ProductSettings& product);

// Every record of the project, in script order, ended by the terminator:
// variables, the product (before the page switches, whose dialog ids depend
// on its layout), page switches, languages, texts, licence and readme, the
// look of the background and the accent colour, requirements, then the
// action records in project order.
std::vector<uint8_t> WriteSetupScript(const Project& project, size_t* recordCount = nullptr);
