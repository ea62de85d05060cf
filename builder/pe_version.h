// File version of a PE image: the dwFileVersionMS/LS pair of the
// VS_FIXEDFILEINFO in its version resource.
#pragma once
#include <cstddef>
#include <cstdint>

// Returns false when the bytes are not a PE image or it has no readable
// version resource. Never reads outside the size bytes given.
bool ReadPeFileVersion(const uint8_t* data, size_t size, uint32_t* versionMs, uint32_t* versionLs);
