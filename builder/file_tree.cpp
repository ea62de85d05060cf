/*
 * Gathers a file group from the host into a tree of TreeNode and then serializes that tree into
 * package bytes. CollectGroupFiles walks each source through Collector, which converts names to
 * ANSI, checks them, applies exclude patterns, merges folders brought by more than one source and
 * detects symbolic-link loops; the tree is then sorted by name. WriteFileGroup later walks the
 * tree with TreeWriter, which reads each file's content only at that point, deflates it unless a
 * store pattern matches, and adds to the shared TreeStats. Every failure throws BuildError located
 * at the project's source item.
 */
#include "file_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "ansi.h"
#include "package.h"
#include "pe_version.h"
#include "zstream.h"

namespace {

constexpr uint32_t kAttributeReadOnly = 0x01;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr size_t kNameMax = 255;

[[noreturn]] void Fail(const Project& project, SourcePosition where, const std::string& message) {
    throw BuildError(LocatedMessage(project.shownFile, where, message));
}

// 'text', built by appending (g++ 12 warns wrongly about "'" + std::string).
std::string Quoted(std::string_view text) {
    std::string s(1, '\'');
    s += text;
    s += '\'';
    return s;
}

// Uses the part before the first dot, with trailing spaces removed and folded to upper case:
// "com1.txt" gives "COM1" and "nul .log" gives "NUL", both reserved, while "COM0" is not.
bool IsReservedDeviceName(std::string_view name) {
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = AnsiFoldCase(c);
    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* n : kNames)
        if (base == n) return true;
    if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
        base[3] >= '1' && base[3] <= '9')
        return true;
    return false;
}

// Serves CollectGroupFiles; source must point at the current ProjectSource before any call,
// because Fail reads its position.
struct Collector {
    const Project& project;
    const ProjectFileGroup& group;
    const ProjectSource* source = nullptr;
    // Works as a stack: each folder is pushed on entry and popped on leaving, so it holds only the
    // chain of folders now being walked.
    std::vector<std::filesystem::path> ancestors;   // canonical folders being walked

    [[noreturn]] void Fail(const std::string& message) const {
        ::Fail(project, source->where, message);
    }

    bool Excluded(const std::string& relPath) const {
        for (const std::string& p : group.excludePatterns)
            if (MatchPattern(p, relPath)) return true;
        return false;
    }

    // Adds a folder or file under parent, merging a folder that two sources
    // both bring.
    TreeNode& Add(TreeNode& parent, TreeNode node) {
        // Names equal ignoring case are the same Windows name. A folder of the same spelling is
        // merged and returned, so the second source's contents go into it; any other clash fails.
        for (TreeNode& other : parent.children) {
            if (!AnsiEqualNoCase(other.name, node.name)) continue;
            if (other.name != node.name)
                Fail(node.shown + ": '" + AnsiToUtf8(node.name) + "' and '" + other.shown +
                     "' differ only in case, and Windows file names ignore case");
            if (other.folder && node.folder) return other;
            Fail(node.shown + ": '" + AnsiToUtf8(node.name) + "' also comes from " + other.shown);
        }
        // The returned reference points into parent.children and is used at once, before parent
        // gets another child.
        parent.children.push_back(std::move(node));
        return parent.children.back();
    }

    // Converts with the default Windows-1252 code page and then applies the entry name rules, so a
    // name that passes here can be written as an entry.
    std::string AnsiName(const std::string& hostName, const std::string& shown) const {
        std::string ansi, problem;
        if (!Utf8ToAnsi(hostName, ansi, problem)) Fail(shown + ": bad file name: " + problem);
        std::string why = EntryNameProblem(ansi);
        if (!why.empty()) Fail(shown + ": bad file name: " + why);
        return ansi;
    }

    void AddFolderContents(TreeNode& folder, const std::filesystem::path& dir,
                           const std::string& shownDir) {
        std::error_code ec;
        // Canonical paths resolve symbolic links, so a link back to an enclosing folder matches an
        // entry already on the stack.
        std::filesystem::path canonical = std::filesystem::canonical(dir, ec);
        if (ec) Fail(shownDir + ": " + ec.message());
        if (std::find(ancestors.begin(), ancestors.end(), canonical) != ancestors.end())
            Fail(shownDir + ": a symbolic link leads back into a folder that contains it");
        ancestors.push_back(canonical);

        // All entries are gathered before sorting, because directory_iterator returns them in no
        // set order.
        std::vector<std::filesystem::path> items;
        std::filesystem::directory_iterator it(dir, ec), end;
        for (; !ec && it != end; it.increment(ec)) items.push_back(it->path());
        if (ec) Fail(shownDir + ": cannot read the folder: " + ec.message());
        // Visit in a fixed order so that the first error is always the same one.
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return a.filename().string() < b.filename().string();
        });
        for (const auto& item : items) {
            std::string hostName = item.filename().string();
            std::string shown = shownDir + "/" + hostName;
            // The name is checked before the exclude patterns, so a bad name fails even in a path
            // that would be excluded.
            std::string name = AnsiName(hostName, shown);
            // rel is built from ANSI names, for example "docs/a.txt" inside a folder whose relPath
            // is "docs". An excluded folder drops its whole subtree.
            std::string rel = folder.relPath.empty() ? name : folder.relPath + "/" + name;
            if (Excluded(rel)) continue;
            AddItem(folder, item, name, rel, shown);
        }
        ancestors.pop_back();
    }

    void AddItem(TreeNode& parent, const std::filesystem::path& path, const std::string& name,
                 const std::string& rel, const std::string& shown) {
        std::error_code ec;
        // status follows links; when the target is missing, symlink_status tells a broken link
        // from an absent path.
        auto st = std::filesystem::status(path, ec);
        if (ec || !std::filesystem::exists(st)) {
            if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
                Fail(shown + ": broken symbolic link");
            Fail(shown + ": " + (ec ? ec.message() : std::string("not found")));
        }
        TreeNode node;
        node.name = name;
        node.source = path;
        node.shown = shown;
        node.relPath = rel;
        node.where = source->where;
        // A folder is added before its contents, so that when it merges with an existing folder of
        // the same name, that folder receives them.
        if (std::filesystem::is_directory(st)) {
            node.folder = true;
            TreeNode& f = Add(parent, std::move(node));
            AddFolderContents(f, path, shown);
        } else if (std::filesystem::is_regular_file(st)) {
            Add(parent, std::move(node));
        } else {
            Fail(shown + ": neither a regular file nor a folder");
        }
    }
};

// Sorts every level by the byte order of ANSI names after all sources are in, so the output does
// not depend on the order of the sources or of the host's directory listings.
void SortTree(TreeNode& node) {
    std::sort(node.children.begin(), node.children.end(),
              [](const TreeNode& a, const TreeNode& b) { return a.name < b.name; });
    for (TreeNode& c : node.children) SortTree(c);
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    WriteU32(b, v);
    out.insert(out.end(), b, b + 4);
}

// Writes the low 32 bits first, then the high 32 bits.
void AppendFileTime(std::vector<uint8_t>& out, uint64_t t) {
    AppendU32(out, uint32_t(t));
    AppendU32(out, uint32_t(t >> 32));
}

std::vector<uint8_t> ReadWholeFile(const Project& project, const TreeNode& node, struct stat* st) {
    int fd = ::open(node.source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail(project, node.where, node.shown + ": cannot open: " + strerror(errno));
    std::vector<uint8_t> bytes;
    // fstat on the open descriptor checks the very file that will be read, which may have changed
    // since it was collected.
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        Fail(project, node.where, node.shown + ": not a regular file any more");
    }
    // The size field of an entry is 32 bits wide.
    if (uint64_t(st->st_size) > 0xFFFFFFFFu) {
        ::close(fd);
        Fail(project, node.where, node.shown + ": larger than 4 GiB, which a package cannot hold");
    }
    bytes.resize(size_t(st->st_size));
    size_t done = 0;
    // Reads until st_size bytes are in: partial reads continue, EINTR retries, and a zero-byte
    // read before the end means the file shrank. Anything the file gains after fstat is not read.
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n < 0 ? errno : 0;
            ::close(fd);
            Fail(project, node.where,
                 node.shown + ": cannot read: " + (err ? strerror(err) : "the file shrank while reading"));
        }
        done += size_t(n);
    }
    ::close(fd);
    return bytes;
}

struct TreeWriter {
    std::vector<uint8_t>& out;
    const Project& project;
    const ProjectFileGroup& group;
    TreeStats& stats;

    bool StoredByPattern(const TreeNode& node) const {
        for (const std::string& p : group.storePatterns)
            if (MatchPattern(p, node.relPath)) return true;
        return false;
    }

    // Writes entries depth-first in sorted order: each holds the ANSI name, a NUL, the depth (0
    // for the root's children) and then a flag byte. A folder's flag byte is 0 and its children
    // follow at depth + 1; a file's flag byte begins its record.
    void Entries(const TreeNode& folder, uint32_t depth) {
        for (const TreeNode& node : folder.children) {
            out.insert(out.end(), node.name.begin(), node.name.end());
            out.push_back(0);
            AppendU32(out, depth);
            if (node.folder) {
                out.push_back(0);
                ++stats.folders;
                Entries(node, depth + 1);
            } else {
                File(node);
            }
        }
    }

    void File(const TreeNode& node) {
        struct stat st;
        std::vector<uint8_t> data = ReadWholeFile(project, node, &st);
        uint32_t size = uint32_t(data.size());
        // Archive is always set; read-only is added when the owner has no write permission.
        uint32_t attributes = kAttributeArchive | ((st.st_mode & S_IWUSR) ? 0 : kAttributeReadOnly);
        // All three times come from the modification time: the access time
        // changes as the builder reads, and the output must not.
        uint64_t time = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        uint32_t versionMs = 0, versionLs = 0;
        // A file that is not a PE with version information gets version 0.0.
        if (!ReadPeFileVersion(data.data(), data.size(), &versionMs, &versionLs))
            versionMs = versionLs = 0;
        std::vector<uint8_t> packed;
        bool compressed = false;
        // Files matching a store pattern are never deflated; others keep the deflated bytes only
        // when they are strictly smaller, so a 1000-byte file that deflates to 1010 bytes is
        // stored as it is.
        if (!StoredByPattern(node)) {
            packed = DeflateSyncFlush(data.data(), data.size());
            compressed = packed.size() < data.size();
        }
        const std::vector<uint8_t>& stored = compressed ? packed : data;

        out.push_back(kEntryIsFile | (compressed ? kEntryCompressed : 0));
        AppendU32(out, attributes);
        AppendFileTime(out, time);   // creation
        AppendFileTime(out, time);   // last access
        AppendFileTime(out, time);   // last write
        AppendU32(out, 0);           // reserved
        // size is the original length; the stored length, which differs when the data is
        // compressed, follows after the version.
        AppendU32(out, size);
        AppendU32(out, versionMs);
        AppendU32(out, versionLs);
        AppendU32(out, uint32_t(stored.size()));
        out.insert(out.end(), stored.begin(), stored.end());
        // Group offsets are written as 32-bit values, so the package may not pass 4 GiB.
        if (out.size() > 0xFFFFFFFFu)
            Fail(project, node.where, "the package grows beyond 4 GiB at " + node.shown);

        ++stats.files;
        if (compressed) ++stats.compressed;
        // installedSize is 64 bits wide, so the running sum cannot wrap before the 4 GiB check.
        stats.installedSize += size;
        if (stats.installedSize > 0xFFFFFFFFu)
            Fail(project, node.where, "the files to install exceed 4 GiB at " + node.shown);
    }
};

}  // namespace

// The checks run in order and the first failing one is the reason; for example "a,b." fails on the
// comma before the trailing dot is looked at.
std::string EntryNameProblem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name == "." || name == "..") return Quoted(name) + " is not a file name";
    if (name.size() > kNameMax) return "longer than 255 characters";
    for (char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20) return "control characters cannot appear in a Windows file name";
        if (strchr("<>:\"/\\|?*", c)) return Quoted(std::string_view(&ch, 1)) + " cannot appear in a Windows file name";
        if (c == ',') return "a comma cannot appear in an installed file name (the uninstall log could not record it)";
    }
    if (name.back() == '.' || name.back() == ' ')
        return "Windows drops a trailing dot or space from file names";
    if (IsReservedDeviceName(name)) return Quoted(AnsiToUtf8(name)) + " is a reserved device name on Windows";
    // copy gives IsBareEntryName a NUL-terminated string.
    std::string copy(name);
    if (!IsBareEntryName(copy.c_str())) return "not a bare file name";
    return {};
}

namespace {

// Matches by recursive backtracking. A single '*' tries each split point from si onward but stops
// after trying the one at a '/', so "*.txt" matches "b.txt" but not "a/b.txt". "**" tries every
// split point, including those past a '/'.
bool GlobMatch(std::string_view pattern, std::string_view path) {
    size_t pi = 0, si = 0;
    while (pi < pattern.size()) {
        char pc = pattern[pi];
        if (pc == '*') {
            bool deep = pi + 1 < pattern.size() && pattern[pi + 1] == '*';
            size_t next = pi + (deep ? 2 : 1);
            // "**/" also matches no folder at all.
            if (deep && next < pattern.size() && pattern[next] == '/' &&
                GlobMatch(pattern.substr(next + 1), path.substr(si)))
                return true;
            // k runs up to and including path.size(), so '*' can also match all of the rest of the
            // path.
            for (size_t k = si; k <= path.size(); ++k) {
                if (GlobMatch(pattern.substr(next), path.substr(k))) return true;
                if (k < path.size() && !deep && path[k] == '/') break;
            }
            return false;
        }
        if (si >= path.size()) return false;
        if (pc == '?') {
            if (path[si] == '/') return false;
        } else if (AnsiFoldCase(pc) != AnsiFoldCase(path[si])) {
            return false;
        }
        ++pi;
        ++si;
    }
    // The whole path must be used up; a leftover tail means no match.
    return si == path.size();
}

}  // namespace

bool MatchPattern(std::string_view pattern, std::string_view path) {
    if (pattern.find('/') == std::string_view::npos) {
        size_t slash = path.rfind('/');
        if (slash != std::string_view::npos) path = path.substr(slash + 1);
    } else if (pattern[0] == '/') {
        pattern.remove_prefix(1);
    }
    return GlobMatch(pattern, path);
}

TreeNode CollectGroupFiles(const Project& project, const ProjectFileGroup& group) {
    Collector c{project, group, nullptr, {}};
    TreeNode root;
    root.folder = true;
    // A folder source puts its contents directly under the root, not the folder itself. A file
    // source is placed at the root under its own name and is excluded by matching that name alone.
    for (const ProjectSource& src : group.sources) {
        c.source = &src;
        std::error_code ec;
        auto st = std::filesystem::status(src.path, ec);
        // A missing source names the system error only when it is something other than "no such
        // file".
        if (!std::filesystem::exists(st))
            c.Fail("source '" + src.written + "' not found" +
                   (ec && ec != std::errc::no_such_file_or_directory ? ": " + ec.message() : ""));
        if (std::filesystem::is_directory(st)) {
            c.AddFolderContents(root, src.path, src.written);
        } else {
            std::string hostName = src.path.filename().string();
            std::string name = c.AnsiName(hostName, src.written);
            if (c.Excluded(name)) continue;
            c.AddItem(root, src.path, name, name, src.written);
        }
    }
    SortTree(root);
    return root;
}

uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
    // Example: Unix time 0 gives 11644473600 × 10000000 = 116444736000000000. Times before 1601
    // give 0, and nanoseconds are truncated to 100 ns units.
    constexpr int64_t kUnixEpochIn1601 = 11644473600;   // seconds from 1601 to 1970
    int64_t s = seconds + kUnixEpochIn1601;
    if (s < 0) return 0;
    return uint64_t(s) * 10000000u + uint64_t(nanoseconds / 100);
}

void WriteFileGroup(std::vector<uint8_t>& out, const Project& project, const ProjectFileGroup& group,
                    const TreeNode& root, TreeStats& stats) {
    // Group layout: the offset of the next group, the overwrite mode, the compare mode, the shared
    // flag, a reserved word, the NUL-terminated destination, then the entries.
    size_t start = out.size();
    AppendU32(out, 0);   // next group, patched below
    AppendU32(out, group.overwriteMode);
    AppendU32(out, group.compareMode);
    AppendU32(out, group.shared ? 1 : 0);
    AppendU32(out, 0);   // reserved
    out.insert(out.end(), group.destination.begin(), group.destination.end());
    out.push_back(0);
    TreeWriter w{out, project, group, stats};
    w.Entries(root, 0);
    // Patches the first word with out.size(), the offset just past this group counted from out's
    // byte 0, which is where the next group would start.
    WriteU32(out.data() + start, uint32_t(out.size()));
}
