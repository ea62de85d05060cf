// The file tree of a package: per group, its destination and the folders and
// files gathered from the group's sources on the host.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "project.h"

struct TreeNode {
    std::string name;               // ANSI, a bare Windows file name
    bool folder = false;
    std::filesystem::path source;   // on the host
    std::string shown;              // host path for messages (UTF-8)
    std::string relPath;            // ANSI, '/'-separated, from the group's destination
    SourcePosition where;           // the project's source item it came from
    std::vector<TreeNode> children; // sorted by name, byte order
};

// Why name (ANSI) cannot be an entry of the tree, or "" when it can.
std::string EntryNameProblem(std::string_view name);

// Glob match of an ANSI '/'-separated path, ignoring case: '*' and '?' stop
// at '/', '**' does not. A pattern without '/' is matched against the last
// component only.
bool MatchPattern(std::string_view pattern, std::string_view path);

// Gathers the folders and files of a group; the root is the destination.
// Throws BuildError naming the project file, the source item and the path.
TreeNode CollectGroupFiles(const Project& project, const ProjectFileGroup& group);

struct TreeStats {
    uint64_t installedSize = 0;
    uint32_t files = 0;
    uint32_t folders = 0;
    uint32_t compressed = 0;
};

// FILETIME (100 ns since 1601) of a host time in seconds and nanoseconds
// since 1970.
uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);

// Appends one group with its entries to package, whose byte 0 is the start
// of the package (offsets inside the tree count from there).
void WriteFileGroup(std::vector<uint8_t>& package, const Project& project,
                    const ProjectFileGroup& group, const TreeNode& root, TreeStats& stats);
