/*
 * Builds the bytes of a setup script. RecordData gathers one record's fields in the order they are
 * appended, with integers written through WriteU16 and WriteU32 and texts ended by a NUL.
 * ScriptWriter::Add puts each record's type and data length ahead of its data. Finish returns the
 * records with the terminator type after them.
 */
#include "record_writer.h"

#include <stdexcept>

#include "package.h"

const char* RecordTypeName(int32_t type) {
    static const char* const kNames[] = {
        "variable", "page switches", "licence", "readme", "localized text", "languages",
        "background gradient", "accent colour", "product", "shortcut", "registry value",
        "INI entry", "program", "DLL call", "association", "requirements", "background caption",
    };
    // Types 1 to 17 map onto the table in enum order, so type 5 gives kNames[4], "localized text";
    // 0, -1 and 18 give nullptr.
    if (type < 1 || type > 17) return nullptr;
    return kNames[type - 1];
}

RecordData& RecordData::Text(std::string_view ansi) {
    // The end of the text is marked by a NUL, so a NUL inside it would split the text when it is
    // read back; such input throws instead.
    if (ansi.find('\0') != std::string_view::npos)
        throw std::logic_error("record text holds a NUL");
    bytes_.insert(bytes_.end(), ansi.begin(), ansi.end());
    bytes_.push_back(0);
    return *this;
}

RecordData& RecordData::U8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

RecordData& RecordData::U16(uint16_t v) {
    uint8_t b[2];
    WriteU16(b, v);
    return Bytes(b, 2);
}

RecordData& RecordData::U32(uint32_t v) {
    uint8_t b[4];
    WriteU32(b, v);
    return Bytes(b, 4);
}

RecordData& RecordData::Bytes(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
}

void ScriptWriter::Add(int32_t type, const RecordData& data) {
    // The terminator is a lone type with no length field, so it cannot go through Add.
    if (type == kRecordTerminator) throw std::logic_error("the terminator is written by Finish");
    const auto& d = data.bytes();
    // The length field has 32 bits, so longer data cannot be described.
    if (d.size() > 0xFFFFFFFFu) throw std::length_error("record data too long");
    uint8_t head[8];
    WriteU32(head, uint32_t(type));
    WriteU32(head + 4, uint32_t(d.size()));
    bytes_.insert(bytes_.end(), head, head + 8);
    bytes_.insert(bytes_.end(), d.begin(), d.end());
    ++count_;
}

std::vector<uint8_t> ScriptWriter::Finish() const {
    // Finish works on a copy, so the writer keeps no terminator: Finish can be called again, and
    // records added later still come before the terminator.
    std::vector<uint8_t> out = bytes_;
    uint8_t end[4];
    WriteU32(end, uint32_t(kRecordTerminator));
    out.insert(out.end(), end, end + 4);
    return out;
}
