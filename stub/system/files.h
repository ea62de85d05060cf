#pragma once

// Whether a file or folder exists. When it does not, the system's last error
// tells a missing path from a denied one.
bool PathExists(const char* path);
