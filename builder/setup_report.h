// Reads a setup executable back: stub header, package header, file tree and
// script records, with every sign of damage found on the way.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "package.h"
#include "record_decode.h"

struct InspectedEntry {
    uint32_t offset = 0;         // from the start of the package
    std::string name;            // ANSI
    std::string path;            // ANSI, folders joined by backslashes, from the destination
    uint32_t depth = 0;
    uint8_t flags = 0;
    uint32_t attributes = 0;
    uint64_t creationTime = 0, accessTime = 0, writeTime = 0;   // FILETIME
    uint32_t size = 0;
    uint32_t versionMs = 0, versionLs = 0;
    uint32_t storedSize = 0;
    bool IsFile() const { return flags & kEntryIsFile; }
    bool IsCompressed() const { return flags & kEntryCompressed; }
};

struct InspectedGroup {
    uint32_t offset = 0;
    uint32_t nextGroup = 0;
    uint32_t overwriteMode = 0;
    uint32_t compareMode = 0;
    uint32_t shared = 0;
    std::string destination;     // ANSI
    std::vector<InspectedEntry> entries;
};

struct InspectedRecord {
    uint32_t offset = 0;         // in the decompressed script
    int32_t type = 0;
    uint32_t length = 0;
    DecodedRecord decoded;       // empty for types the setup does not know
};

struct InspectReport {
    std::string file;            // as named by the user
    uint64_t fileSize = 0;
    // Set when the file is no setup at all (not MZ, too small, an uninstaller
    // copy, unreadable); nothing else is then filled in.
    std::string notASetup;

    StubHeader stub{};
    uint32_t computedChecksum = 0;
    bool checksumOk = false;

    bool hasPackageHeader = false;
    PackageHeader package{};

    bool hasTree = false;
    std::vector<InspectedGroup> groups;

    bool hasScript = false;
    uint32_t scriptSize = 0;              // declared
    uint32_t scriptStreamAvailable = 0;   // compressed bytes the setup reads
    uint32_t scriptInflated = 0;          // bytes the stream gave
    std::vector<InspectedRecord> records;
    bool scriptTerminated = false;
    uint32_t terminatorOffset = 0;

    std::vector<std::string> problems;    // damage, in the order found
};

InspectReport InspectSetup(const std::vector<uint8_t>& file, const std::string& shownName);
InspectReport InspectSetupFile(const std::string& path);

std::string FormatInspectText(const InspectReport& report);
nlohmann::ordered_json InspectToJson(const InspectReport& report);

// "1.2.3.4", or "-" for 0/0.
std::string VersionText(uint32_t ms, uint32_t ls);
