// Setup script records: a 32-bit type, a 32-bit data length and the data,
// ended by a lone type -1. Texts inside the data are ANSI and end with a NUL.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

enum RecordType : int32_t {
    kRecordVariable = 1,
    kRecordPageSwitches = 2,
    kRecordLicense = 3,
    kRecordReadme = 4,
    kRecordLocalizedText = 5,
    kRecordLanguages = 6,
    kRecordGradient = 7,
    kRecordAccentColor = 8,
    kRecordProduct = 9,
    kRecordShortcut = 10,
    kRecordRegistryValue = 11,
    kRecordIniEntry = 12,
    kRecordProgram = 13,
    kRecordDllCall = 14,
    kRecordAssociation = 15,
    kRecordRequirements = 16,
    kRecordCaption = 17,
};
constexpr int32_t kRecordTerminator = -1;

// Short name of a record type ("variable", "product", ...), or nullptr for a
// type the setup does not know.
const char* RecordTypeName(int32_t type);

// The data of one record, appended field by field.
class RecordData {
public:
    RecordData& Text(std::string_view ansi);   // the bytes and a NUL; ansi must hold no NUL
    RecordData& U8(uint8_t v);
    RecordData& U16(uint16_t v);
    RecordData& U32(uint32_t v);
    RecordData& Bytes(const void* data, size_t size);
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A script under construction, in record order.
class ScriptWriter {
public:
    void Add(int32_t type, const RecordData& data);
    size_t recordCount() const { return count_; }
    // The records followed by the terminator.
    std::vector<uint8_t> Finish() const;

private:
    std::vector<uint8_t> bytes_;
    size_t count_ = 0;
};
