/*
 * Checks a built setup executable and describes it. InspectSetup checks the DOS header, the stub
 * header and the checksum, then finds the package, walks its file tree, and inflates the script
 * and splits it into records. Any mismatch it finds is added as a text to problems while the
 * checks go on. A file that cannot be a setup sets notASetup and returns early. The has flags
 * record which parts were reached. FormatInspectText and InspectToJson render the same
 * InspectReport as a text listing or as ordered JSON.
 */
#include "setup_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ansi.h"
#include "languages.h"
#include "project.h"
#include "record_writer.h"
#include "setup_writer.h"
#include "zstream.h"

namespace {

constexpr uint64_t kMaxInflateRatio = 1032;   // deflate never expands input beyond this

std::string Hex32(uint32_t v) {
    char buf[16];
    // Eight hex digits with a 0x prefix, as checksums are shown.
    snprintf(buf, sizeof buf, "0x%08X", unsigned(v));
    return buf;
}

// Joins a two-part time, low word first: {0x89ABCDEF, 0x01234567} gives 0x0123456789ABCDEF.
uint64_t FileTime(const uint32_t t[2]) { return uint64_t(t[1]) << 32 | t[0]; }

// Reads groups from treeOffset with ReadFileGroup and each group's entries with ReadFileEntry,
// building each entry's path from a stack of open folder names. On damage it records one problem
// and ends the whole walk. The groups read so far are kept, and so is the current group if the
// damage was in one of its entries.
void WalkTree(const uint8_t* package, uint32_t size, InspectReport& r) {
    uint32_t cursor = r.package.treeOffset;
    // Set before anything is read, so a tree that is damaged at its first group still appears,
    // with no groups.
    r.hasTree = true;
    for (;;) {
        FileGroup g;
        // The cursor moves during the read, so the start is saved for the problem message.
        uint32_t at = cursor;
        TreeStep step = ReadFileGroup(package, size, r.package, &cursor, &g);
        if (step == kTreeEnd) break;
        if (step == kTreeDamaged) {
            r.problems.push_back("file tree damaged: unreadable group at package offset " +
                                 std::to_string(at));
            return;
        }
        InspectedGroup ig;
        ig.offset = g.offset;
        ig.nextGroup = g.nextGroup;
        ig.overwriteMode = g.overwriteMode;
        ig.compareMode = g.compareMode;
        ig.shared = g.shared;
        ig.destination = g.destination;
        std::vector<std::string> stack;   // folder names above the destination
        uint32_t entryCursor = g.entriesStart;
        for (;;) {
            FileEntry e;
            uint32_t entryAt = entryCursor;
            TreeStep es = ReadFileEntry(package, size, g, &entryCursor, &e);
            if (es == kTreeEnd) break;
            if (es == kTreeDamaged) {
                r.groups.push_back(std::move(ig));
                r.problems.push_back("file tree damaged: unreadable entry at package offset " +
                                     std::to_string(entryAt));
                return;
            }
            InspectedEntry ie;
            ie.offset = e.offset;
            ie.name = e.name;
            ie.depth = e.depth;
            ie.flags = e.flags;
            ie.attributes = e.attributes;
            ie.creationTime = FileTime(e.creationTime);
            ie.accessTime = FileTime(e.accessTime);
            ie.writeTime = FileTime(e.writeTime);
            ie.size = e.size;
            ie.versionMs = e.versionMs;
            ie.versionLs = e.versionLs;
            ie.storedSize = e.storedSize;
            std::string where = "entry '" + AnsiToUtf8(ie.name) + "' at package offset " +
                                std::to_string(e.offset);
            if (!IsBareEntryName(e.name)) r.problems.push_back(where + ": not a bare name");
            // Depth counts the open folders above the entry. A depth deeper than the stack is
            // reported and the stack is left alone. Otherwise the stack is cut back to that depth,
            // closing folders the entry is not inside: with stack {A, B} and depth 1 the stack
            // becomes {A} and the path is A\name.
            if (e.depth > stack.size()) {
                r.problems.push_back(where + ": depth " + std::to_string(e.depth) + " but only " +
                                     std::to_string(stack.size()) + " folders are open");
            } else {
                stack.resize(e.depth);
            }
            for (const std::string& folder : stack) ie.path += folder + "\\";
            ie.path += ie.name;
            if (!ie.IsFile()) {
                // A folder opens a new level only when its depth was valid, so a bad depth does
                // not stack a name at the wrong level.
                if (e.depth <= stack.size()) stack.push_back(ie.name);
            } else if (ie.IsCompressed()) {
                // Each compressed file is inflated in full to check that it gives exactly size
                // bytes; overflow means the stream held more than that.
                InflateResult inf = InflateStream(e.data, e.storedSize, e.size);
                if (inf.damaged)
                    r.problems.push_back(where + ": compressed data damaged (" + inf.message + ")");
                else if (inf.bytes.size() != e.size || inf.overflow)
                    r.problems.push_back(where + ": compressed data does not give its " +
                                         std::to_string(e.size) + " bytes");
            } else if (e.storedSize != e.size) {
                // Data that is not compressed must take exactly as many bytes as the file.
                r.problems.push_back(where + ": stored " + std::to_string(e.storedSize) +
                                     " bytes for a file of " + std::to_string(e.size));
            }
            // Entries with problems are still listed.
            ig.entries.push_back(std::move(ie));
        }
        r.groups.push_back(std::move(ig));
    }
}

// The script is a 32-bit inflated size followed by a deflate stream. It is inflated, cut into
// records, and each record is decoded.
void ReadScript(const uint8_t* package, uint32_t size, InspectReport& r) {
    uint32_t at = r.package.scriptOffset;
    // at > size is tested first so that size - at cannot wrap around.
    if (at > size || size - at < 4) {
        r.problems.push_back("script offset " + std::to_string(at) + " lies beyond the end of the file");
        return;
    }
    r.hasScript = true;
    r.scriptSize = ReadU32(package + at);
    uint32_t remaining = size - at - 4;
    // The setup reads the stamped number of bytes; a short read at the end of
    // the file is fine.
    r.scriptStreamAvailable = r.stub.scriptReadSize < remaining ? r.stub.scriptReadSize : remaining;
    // Rejects a declared size that no stream of this length could produce, before inflating, so a
    // damaged size cannot set a huge expected output. With 100 bytes available the limit is 100 *
    // 1032 + 64 = 103264. The 64-bit product cannot overflow.
    if (uint64_t(r.scriptSize) > uint64_t(r.scriptStreamAvailable) * kMaxInflateRatio + 64) {
        r.problems.push_back("script size " + std::to_string(r.scriptSize) + " cannot come from " +
                             std::to_string(r.scriptStreamAvailable) + " compressed bytes");
        return;
    }
    InflateResult inf = InflateStream(package + at + 4, r.scriptStreamAvailable, r.scriptSize);
    // Holds whatever came out, even when it is short. The records are then split from those bytes,
    // so a damaged stream still lists the records it can read.
    r.scriptInflated = uint32_t(inf.bytes.size());
    if (inf.damaged)
        r.problems.push_back("script stream damaged (" + inf.message + ")");
    else if (inf.bytes.size() < r.scriptSize)
        r.problems.push_back("script inflates to " + std::to_string(inf.bytes.size()) + " of its " +
                             std::to_string(r.scriptSize) + " bytes");
    else if (inf.overflow)
        r.problems.push_back("script stream holds more than its declared " +
                             std::to_string(r.scriptSize) + " bytes");

    const uint8_t* script = inf.bytes.data();
    uint32_t length = uint32_t(inf.bytes.size());
    uint32_t cursor = 0;
    // Stays parallel to r.records and points into inf.bytes, so it is only used within this
    // function while inf is alive.
    std::vector<std::pair<const uint8_t*, uint32_t>> data;
    for (;;) {
        int32_t type;
        const uint8_t* d;
        uint32_t len;
        uint32_t recordAt = cursor;
        RecordStep step = ReadScriptRecord(script, length, &cursor, &type, &d, &len);
        if (step == kRecordEnd) {
            r.scriptTerminated = true;
            r.terminatorOffset = recordAt;
            break;
        }
        if (step == kRecordDamaged) {
            // With at least 4 bytes left, a type was read but its length or data runs past the
            // end. With fewer than 4 bytes, the script ended before its terminator.
            r.problems.push_back(recordAt + 4 <= length
                                     ? "script record at offset " + std::to_string(recordAt) +
                                           " runs past the end of the script"
                                     : "script ends without its terminator (type -1)");
            break;
        }
        r.records.push_back({recordAt, type, len, {}});
        data.emplace_back(d, len);
    }
    // Texts outside type 5 records are in the code page of the default
    // language, the first one the languages record offers.
    uint32_t codePage = kWesternCodePage;
    // Length 3 covers the flag byte and the first 16-bit index that ReadU16 reads at offset 1.
    // Without a languages record, or with a shorter one, kWesternCodePage stays.
    for (size_t i = 0; i < r.records.size(); ++i)
        if (r.records[i].type == kRecordLanguages && data[i].second >= 3) {
            codePage = CodePageOfLanguage(ReadU16(data[i].first + 1));
            break;
        }
    for (size_t i = 0; i < r.records.size(); ++i)
        r.records[i].decoded = DecodeRecord(r.records[i].type, data[i].first, data[i].second, codePage);
}

std::string OverwriteText(uint32_t mode) {
    // A mode without a word shows as "unknown (7)"; the number is always kept.
    const char* w = OverwriteModeWord(mode);
    return std::string(w ? w : "unknown") + " (" + std::to_string(mode) + ")";
}

std::string CompareText(uint32_t mode) {
    const char* w = CompareModeWord(mode);
    return std::string(w ? w : "unknown") + " (" + std::to_string(mode) + ")";
}

std::string Pad(std::string s, size_t width) {
    // Pads with spaces on the right; a longer string is returned whole, which pushes later columns
    // over.
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

}  // namespace

std::string VersionText(uint32_t ms, uint32_t ls) {
    if (!ms && !ls) return "-";
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
           std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
}

InspectReport InspectSetup(const std::vector<uint8_t>& file, const std::string& shownName) {
    InspectReport r;
    r.file = shownName;
    r.fileSize = file.size();
    // The size check comes before file[0] and file[1] are read.
    if (file.size() < kDosHeaderSize) {
        r.notASetup = "not a setup executable: too small for a DOS header (" +
                      std::to_string(file.size()) + " bytes)";
        return r;
    }
    if (file[0] != 'M' || file[1] != 'Z') {
        r.notASetup = "not a setup executable: no MZ header";
        return r;
    }
    // Package and script offsets are 32-bit, so larger files are refused here.
    if (file.size() > 0xFFFFFFFFu) {
        r.notASetup = "not a setup executable: larger than 4 GiB";
        return r;
    }
    ReadStubHeader(file.data(), &r.stub);
    // A package offset of 0 marks an uninstaller copy.
    if (r.stub.packageOffset == 0) {
        r.notASetup = "an uninstaller copy (package offset 0): it carries no setup package";
        return r;
    }
    r.computedChecksum = SetupChecksum(file.data(), file.size());
    r.checksumOk = r.computedChecksum == r.stub.checksum;
    // A bad checksum is recorded, and inspection goes on.
    if (!r.checksumOk)
        r.problems.push_back("checksum mismatch (stored " + Hex32(r.stub.checksum) + ", computed " +
                             Hex32(r.computedChecksum) + ")");
    // The comparison comes first so that the subtraction cannot wrap.
    if (r.stub.packageOffset > file.size() ||
        file.size() - r.stub.packageOffset < kPackageHeaderSize) {
        r.problems.push_back("the package offset " + std::to_string(r.stub.packageOffset) +
                             " leaves no room for a package header");
        return r;
    }
    const uint8_t* package = file.data() + r.stub.packageOffset;
    // The cast cannot lose bits, since files over 4 GiB were refused above.
    uint32_t size = uint32_t(file.size() - r.stub.packageOffset);
    ReadPackageHeader(package, &r.package);
    r.hasPackageHeader = true;
    // The tree must start after the header and not after the script, and the script must start
    // inside the package. Otherwise the tree is skipped.
    if (r.package.treeOffset < kPackageHeaderSize || r.package.treeOffset > r.package.scriptOffset ||
        r.package.scriptOffset > size) {
        r.problems.push_back("package header damaged: tree offset " + std::to_string(r.package.treeOffset) +
                             ", script offset " + std::to_string(r.package.scriptOffset) + " in a package of " +
                             std::to_string(size) + " bytes");
    } else {
        WalkTree(package, size, r);
    }
    // Runs even when the tree was skipped or damaged; ReadScript checks its own offset.
    ReadScript(package, size, r);
    return r;
}

InspectReport InspectSetupFile(const std::string& path) {
    InspectReport r;
    r.file = path;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        r.notASetup = "cannot read: it is a folder";
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        r.notASetup = std::string("cannot open: ") + strerror(errno);
        return r;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only bad() counts as a read error here.
    if (in.bad()) {
        r.notASetup = "cannot read";
        return r;
    }
    return InspectSetup(bytes, path);
}

std::string FormatInspectText(const InspectReport& r) {
    std::ostringstream o;
    o << r.file << ": " << r.fileSize << " bytes\n";
    o << "stub header\n";
    o << "  packageOffset   " << r.stub.packageOffset << "\n";
    o << "  scriptReadSize  " << r.stub.scriptReadSize << "\n";
    o << "  checksum        " << Hex32(r.stub.checksum) << " (computed " << Hex32(r.computedChecksum)
      << ") " << (r.checksumOk ? "ok" : "BAD") << "\n";
    if (r.hasPackageHeader) {
        o << "package header\n";
        o << "  treeOffset      " << r.package.treeOffset << "\n";
        o << "  scriptOffset    " << r.package.scriptOffset << "\n";
        o << "  installedSize   " << r.package.installedSize << "\n";
    }
    if (r.hasTree) {
        // "group" or "groups" to match the count.
        o << "file tree: " << r.groups.size() << (r.groups.size() == 1 ? " group\n" : " groups\n");
        size_t n = 0;
        for (const InspectedGroup& g : r.groups) {
            o << "  group " << ++n << " at " << g.offset << ": " << AnsiToUtf8(g.destination) << "\n";
            o << "    overwrite " << OverwriteText(g.overwriteMode) << ", compare "
              << CompareText(g.compareMode) << ", shared " << (g.shared ? "yes" : "no") << "\n";
            size_t width = 0;
            // Width is measured in UTF-8 bytes over all entries; only file lines are padded to it.
            for (const InspectedEntry& e : g.entries) width = std::max(width, AnsiToUtf8(e.path).size());
            for (const InspectedEntry& e : g.entries) {
                std::string path = AnsiToUtf8(e.path);
                if (!e.IsFile()) {
                    o << "    folder  " << path << "\n";
                    continue;
                }
                o << "    file    " << Pad(path, width) << "  size " << Pad(std::to_string(e.size), 10)
                  << " stored " << Pad(std::to_string(e.storedSize), 10)
                  << (e.IsCompressed() ? " compressed" : " stored    ") << "  version "
                  << VersionText(e.versionMs, e.versionLs) << "\n";
            }
        }
    }
    if (r.hasScript) {
        o << "script: " << r.records.size() << (r.records.size() == 1 ? " record, " : " records, ")
          << r.scriptSize << " bytes (from " << r.scriptStreamAvailable << " compressed bytes)\n";
        for (const InspectedRecord& rec : r.records) {
            const char* name = RecordTypeName(rec.type);
            // Offset padded to 7, type to 3 and name to 20 characters.
            o << "  at " << Pad(std::to_string(rec.offset), 7) << "type " << Pad(std::to_string(rec.type), 3)
              << Pad(name ? name : "unknown", 20) << "length " << rec.length << "\n";
            for (const std::string& line : rec.decoded.lines) o << "      " << line << "\n";
        }
        // The end line appears only when the terminator was found.
        if (r.scriptTerminated)
            o << "  at " << Pad(std::to_string(r.terminatorOffset), 7) << "end (type -1)\n";
    }
    return o.str();
}

nlohmann::ordered_json InspectToJson(const InspectReport& r) {
    using json = nlohmann::ordered_json;
    // ordered_json keeps keys in the order they are inserted.
    json j;
    j["file"] = r.file;
    j["fileSize"] = r.fileSize;
    j["stubHeader"] = {{"packageOffset", r.stub.packageOffset},
                       {"scriptReadSize", r.stub.scriptReadSize},
                       {"checksum", r.stub.checksum},
                       {"computedChecksum", r.computedChecksum},
                       {"checksumOk", r.checksumOk}};
    if (r.hasPackageHeader)
        j["packageHeader"] = {{"treeOffset", r.package.treeOffset},
                              {"scriptOffset", r.package.scriptOffset},
                              {"installedSize", r.package.installedSize}};
    if (r.hasTree) {
        json groups = json::array();
        for (const InspectedGroup& g : r.groups) {
            json entries = json::array();
            for (const InspectedEntry& e : g.entries) {
                json je = {{"offset", e.offset},
                           {"name", AnsiToUtf8(e.name)},
                           {"path", AnsiToUtf8(e.path)},
                           {"depth", e.depth},
                           {"flags", e.flags},
                           {"kind", e.IsFile() ? "file" : "folder"}};
                // Attributes, times, sizes and versions are written only for files; folders carry
                // the common keys alone.
                if (e.IsFile()) {
                    je["attributes"] = e.attributes;
                    je["creationTime"] = e.creationTime;
                    je["accessTime"] = e.accessTime;
                    je["writeTime"] = e.writeTime;
                    je["size"] = e.size;
                    je["versionMs"] = e.versionMs;
                    je["versionLs"] = e.versionLs;
                    je["version"] = VersionText(e.versionMs, e.versionLs);
                    je["storedSize"] = e.storedSize;
                    je["compressed"] = e.IsCompressed();
                }
                entries.push_back(std::move(je));
            }
            const char* ow = OverwriteModeWord(g.overwriteMode);
            const char* cw = CompareModeWord(g.compareMode);
            groups.push_back({{"offset", g.offset},
                              {"nextGroup", g.nextGroup},
                              {"destination", AnsiToUtf8(g.destination)},
                              {"overwriteMode", g.overwriteMode},
                              {"overwrite", ow ? json(ow) : json(nullptr)},
                              {"compareMode", g.compareMode},
                              {"compare", cw ? json(cw) : json(nullptr)},
                              {"shared", g.shared != 0},
                              {"entries", std::move(entries)}});
        }
        j["fileTree"] = std::move(groups);
    }
    if (r.hasScript) {
        json records = json::array();
        for (const InspectedRecord& rec : r.records) {
            const char* name = RecordTypeName(rec.type);
            json one = {{"offset", rec.offset},
                        {"type", rec.type},
                        {"name", name ? json(name) : json(nullptr)},
                        {"length", rec.length}};
            // Decoded fields come after the fixed keys; a decoded field with the same name as a
            // fixed key replaces it.
            for (const auto& [key, value] : rec.decoded.fields.items()) one[key] = value;
            records.push_back(std::move(one));
        }
        // compressedSize is the number of bytes that were read for inflating, as worked out in
        // ReadScript.
        j["script"] = {{"scriptSize", r.scriptSize},
                       {"compressedSize", r.scriptStreamAvailable},
                       {"inflatedSize", r.scriptInflated},
                       {"terminated", r.scriptTerminated},
                       {"records", std::move(records)}};
    }
    // Always written, as an empty array when nothing was found.
    j["problems"] = r.problems;
    return j;
}
