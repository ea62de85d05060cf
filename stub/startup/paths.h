// Path utilities. The separator is the backslash; StripTrailingSlash also
// accepts a slash.
#pragma once

const char* FileNamePart(const char* path);
char* BaseName(const char* path);           // new text
char* ParentPath(const char* path);         // new text
void StripTrailingSlash(char* path);
char* JoinPath(const char* folder, const char* name);   // new text
bool IsValidInstallPath(const char* path);
