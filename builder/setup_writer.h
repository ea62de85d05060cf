// Puts a setup executable together: the stub, its stamped header fields, the
// package header, the file tree and the compressed script.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "file_tree.h"
#include "project.h"

constexpr uint32_t kStubSizeLimit = 65536;   // the package offset field is 16 bits

struct BuildSummary {
    uint64_t outputSize = 0;
    uint32_t stubSize = 0;
    uint32_t groups = 0;
    TreeStats tree;
    size_t records = 0;
    uint32_t scriptSize = 0;         // decompressed
    uint32_t scriptStreamSize = 0;   // compressed
};

// Adler-32 of the bytes from offset 40 to the end.
uint32_t SetupChecksum(const uint8_t* file, size_t size);

// Throws BuildError (naming shownName) unless stub is a stub without a
// package: an MZ file smaller than 64 KiB whose package offset field is 0.
void CheckStub(const std::vector<uint8_t>& stub, const std::string& shownName);

// The whole setup executable of a project, in memory.
std::vector<uint8_t> MakeSetupImage(const Project& project, const std::vector<uint8_t>& stub,
                                    BuildSummary* summary = nullptr);

// Writes bytes to path through a temporary file beside it, renamed into place
// at the end; on failure the temporary file is removed and path is untouched.
void WriteFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

std::vector<uint8_t> ReadBinaryFile(const std::filesystem::path& path, const std::string& what);

// tarnwick-stub.exe beside the running builder.
std::filesystem::path DefaultStubPath();

// Project file -> setup executable. Throws BuildError.
BuildSummary BuildSetup(const std::filesystem::path& projectFile, const std::filesystem::path& output,
                        const std::filesystem::path& stubFile);
