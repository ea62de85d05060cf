#pragma once

// Whether a file or folder exists. When it does not, the system's last error
// tells a missing path from a denied one.
bool PathExists(const char* path);

// Whether a folder has no entries besides "." and ".."; with countFiles off
// only subfolders count. A folder that cannot be listed counts as empty.
bool IsFolderEmpty(const char* folder, bool countFiles);

// Removes a folder with everything in it, read-only files included. Returns
// the result of removing the folder itself (non-zero on success).
int DeleteFolderTree(const char* folder);
