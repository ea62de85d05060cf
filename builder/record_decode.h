// The records of a setup script in readable form: for `tarnwick inspect`,
// as JSON fields named like the setup's own members and as a short text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct DecodedRecord {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    std::vector<std::string> lines;   // UTF-8, for the text listing
};

// Decodes the data of one record. Fields named like members of the setup's
// state hold what the setup stores there (colours in the system's order,
// red in the lowest byte); the fields of a field list are shown as written. Texts are shown in codePage (type 5 texts
// in the code page of their language). Reads nothing outside the data; a
// record too short for its items reads them as empty or zero.
DecodedRecord DecodeRecord(int32_t type, const uint8_t* data, uint32_t length, uint32_t codePage);

// Fields of a field list as the setup cuts it: at most 15, split at every
// comma; with quotedFirst, field 0 is the text between the first two double
// quotes and the rest starts after the next comma.
std::vector<std::string> SplitFieldList(const std::string& text, bool quotedFirst);
