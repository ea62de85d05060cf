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

void AddVariableRecord(ScriptWriter& script, const ProjectVariable& variable);
void AddProductRecord(ScriptWriter& script, const ProductSettings& product);

// Every record of the project, in script order, ended by the terminator.
std::vector<uint8_t> WriteSetupScript(const Project& project, size_t* recordCount = nullptr);
