// Errors of the builder. The message is complete: it starts with the file it
// is about (and, for project files, the line and column).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A place in a project file (1-based; 0 when unknown).
struct SourcePosition {
    uint32_t line = 0;
    uint32_t column = 0;
};

// "file:line:column: message", or "file: message" without a position.
std::string LocatedMessage(const std::string& file, SourcePosition where, const std::string& message);
