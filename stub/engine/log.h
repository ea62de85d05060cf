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
//
// Fields are separated by commas and lines by line feeds, with no escaping.
// The reader takes everything after "a," "b," "g," and "h," as the one path,
// so paths may hold commas. A text the reader would cut wrongly is not logged
// and the result is false: any text holding a line feed, and a "d" or "f"
// text that does not have exactly six fields (a variable brought in a comma).
bool WriteLogLine(void* logFile, char kind, const char* text, bool writeNow, bool skipSpecialFolders);

// The four header lines (the log's title, product display name, product key
// name and the settings of the setup's look), appended to g.logLines and
// written to the temporary log.
void WriteLogHeader(void* logFile);

// Cuts the four header lines of a log read into memory at their line feeds
// into header[0..3]. Returns the body (after the fourth line feed), or null
// when a line feed is missing or the first line is not the log's title.
char* SplitLogHeader(char* text, char** header);

// Writes a line (already ending in a line feed) to an open log file; write
// errors are ignored. Platform code: a file handle in the stub, a
// std::string on the host.
void WriteLogFile(void* logFile, const char* line);
