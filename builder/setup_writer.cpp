/*
 * Builds a setup executable in memory and writes it to disk. BuildSetup loads the project, reads
 * the stub and checks it, then MakeSetupImage appends a package after the stub: a zeroed header,
 * the file groups, the 4-byte decompressed script size and the deflated script. It then stamps the
 * stub's package offset, script read size and checksum fields. WriteFileReplacing writes the
 * finished image through a temporary file that is renamed over the output.
 */
#include "setup_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "package.h"
#include "script.h"
#include "zstream.h"

// adler32_z with no data gives zlib's starting value, so a file no longer than kChecksumStart gets
// the sum of zero bytes.
uint32_t SetupChecksum(const uint8_t* file, size_t size) {
    uLong sum = adler32_z(0, nullptr, 0);
    if (size > kChecksumStart) sum = adler32_z(sum, file + kChecksumStart, size - kChecksumStart);
    return uint32_t(sum);
}

void CheckStub(const std::vector<uint8_t>& stub, const std::string& shown) {
    // The size test comes first, so reading bytes 0 and 1 and the DOS header is always in bounds.
    if (stub.size() < kDosHeaderSize || stub[0] != 'M' || stub[1] != 'Z')
        throw BuildError(shown + ": not a stub: no MZ header");
    // The package offset is stamped as 16 bits, so a stub of 65536 bytes or more would wrap.
    if (stub.size() >= kStubSizeLimit)
        throw BuildError(shown + ": the stub is " + std::to_string(stub.size()) +
                         " bytes; it must be smaller than 65536");
    StubHeader h;
    ReadStubHeader(stub.data(), &h);
    // A nonzero offset means a package was already appended to this file.
    if (h.packageOffset != 0)
        throw BuildError(shown + ": not a bare stub: its package offset is " +
                         std::to_string(h.packageOffset) + " (it is a setup already)");
}

std::vector<uint8_t> MakeSetupImage(const Project& project, const std::vector<uint8_t>& stub,
                                    BuildSummary* summary) {
    BuildSummary s;
    s.stubSize = uint32_t(stub.size());

    // The package, with offsets counted from its first byte.
    std::vector<uint8_t> package(kPackageHeaderSize, 0);
    // The package starts as kPackageHeaderSize zero bytes, so each group written onto its end gets
    // offsets counted from the package start.
    for (const ProjectFileGroup& group : project.groups) {
        TreeNode root = CollectGroupFiles(project, group);
        WriteFileGroup(package, project, group, root, s.tree);
        ++s.groups;
    }
    std::vector<uint8_t> script = WriteSetupScript(project, &s.records);
    std::vector<uint8_t> stream = DeflateSyncFlush(script.data(), script.size());
    // The 4 counts the decompressed script size word that precedes the stream.
    uint64_t total = uint64_t(package.size()) + 4 + stream.size();
    if (stub.size() + total > 0xFFFFFFFFu)
        throw BuildError(project.shownFile + ": the setup would be larger than 4 GiB");

    // The script offset points at the size word, which is appended right after the last group. The
    // header's three words are the first group's offset, this offset and the installed size
    // truncated to 32 bits.
    uint32_t scriptOffset = uint32_t(package.size());
    WriteU32(package.data(), kPackageHeaderSize);
    WriteU32(package.data() + 4, scriptOffset);
    WriteU32(package.data() + 8, uint32_t(s.tree.installedSize));
    uint8_t size[4];
    WriteU32(size, uint32_t(script.size()));
    package.insert(package.end(), size, size + 4);
    package.insert(package.end(), stream.begin(), stream.end());

    std::vector<uint8_t> image;
    image.reserve(stub.size() + package.size());
    image = stub;
    image.insert(image.end(), package.begin(), package.end());
    // The cast is exact only because CheckStub has limited the stub to under 65536 bytes.
    WriteU16(image.data() + kPackageOffsetField, uint16_t(stub.size()));
    WriteU32(image.data() + kScriptReadSizeField, uint32_t(stream.size()));
    // The sum starts past the three stamped fields, so they may be written first.
    WriteU32(image.data() + kChecksumField, SetupChecksum(image.data(), image.size()));

    s.scriptSize = uint32_t(script.size());
    s.scriptStreamSize = uint32_t(stream.size());
    s.outputSize = image.size();
    if (summary) *summary = s;
    return image;
}

std::vector<uint8_t> ReadBinaryFile(const std::filesystem::path& path, const std::string& what) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw BuildError(path.string() + ": cannot read the " + what + ": it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BuildError(path.string() + ": cannot open the " + what + ": " + strerror(errno));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw BuildError(path.string() + ": cannot read the " + what);
    return bytes;
}

void WriteFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    const std::string shown = path.string();
    std::string temp;
    int fd = -1;
    // O_EXCL never reuses an existing file. A taken name moves on to the next counter, up to about
    // a hundred tries; any other error stops at once.
    for (unsigned n = 0; fd < 0; ++n) {
        temp = shown + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(n);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || n > 100))
            throw BuildError(shown + ": cannot create the output: " + strerror(errno));
    }
    auto fail = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw BuildError(shown + ": " + what + ": " + strerror(err));
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried; a write of zero bytes counts as an I/O error
        // so the loop cannot spin.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) fail("cannot write the output", w < 0 ? errno : EIO);
        done += size_t(w);
    }
    // EINVAL is tolerated for files that do not support syncing.
    if (::fsync(fd) != 0 && errno != EINVAL) fail("cannot write the output", errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw BuildError(shown + ": cannot write the output: " + strerror(err));
    }
    // The temporary file lies in the same folder as the output, so rename replaces the output in
    // one step.
    if (::rename(temp.c_str(), shown.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw BuildError(shown + ": cannot replace the output: " + strerror(err));
    }
}

std::filesystem::path DefaultStubPath() {
    std::error_code ec;
    // A failed lookup falls back to the bare name, resolved against the current folder.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "tarnwick-stub.exe";
    return self.parent_path() / "tarnwick-stub.exe";
}

BuildSummary BuildSetup(const std::filesystem::path& projectFile, const std::filesystem::path& output,
                        const std::filesystem::path& stubFile) {
    Project project = LoadProject(projectFile);
    std::vector<uint8_t> stub = ReadBinaryFile(stubFile, "stub");
    // The stub is checked before the image is made, so a bad stub never reaches the 16-bit offset
    // stamp.
    CheckStub(stub, stubFile.string());
    BuildSummary summary;
    std::vector<uint8_t> image = MakeSetupImage(project, stub, &summary);
    WriteFileReplacing(output, image);
    return summary;
}
