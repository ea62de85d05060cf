// The uninstall log: lines kept in memory (g.logLines, written beside the
// uninstaller at the end) and the temporary log that a rollback replays.
#pragma once
#include <stdint.h>

enum LogKind : char {
    kLogFolder = 'a',        // folder path
    kLogFile = 'b',          // file path
    kLogValue = 'c',         // root, key path, value name
    kLogLaunch = 'd',        // verb, file, folder, wait, once, show
    kLogKey = 'e',           // root, key path [, 1]
    kLogDllCall = 'f',       // DLL path, function, argument 1, argument 2, once, error value
    kLogSharedFile = 'g',    // file path
    kLogShortcut = 'h',      // shortcut path
};

// Appends "kind,text\n" (or "kind\n" with no text) to g.logLines unless an
// equal line is there already; with writeNow the new line also goes to the
// temporary log. With skipSpecialFolders a text equal to a folder-macro value
// (the Program Files folder itself, the desktop...) is not logged at all.
void WriteLogLine(void* logFile, char kind, const char* text, bool writeNow, bool skipSpecialFolders);
