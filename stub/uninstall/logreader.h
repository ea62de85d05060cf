// The uninstaller's reading of an uninstall log and of its own command line.
// A log is a text file anyone may edit, so nothing here trusts it: every
// line may be missing, empty, endless or hold any bytes. Platform-free, so
// that the host tests and the fuzzer run it.
#pragma once
#include <stdint.h>

struct TextList;

// Checks the four header lines of a log read whole into text (zero-ended;
// the line feeds are cut in place) and takes the product's two names and
// the look of line 4 into g. Returns the body (after the fourth line feed),
// or null when a line feed is missing or the first line is not the log's
// title; g is left as it was then.
char* ReadLogHeader(char* text);

// Line 4: layout, accent, header, page and button-area colours, title face
// and colour, body face and colour, separated by commas.
void ApplyLogLook(const char* line);

// The number of line feeds in text: the lines a replay walks through.
int CountLogLines(const char* text);

// The replay walks the body from its last line feed back to its start. A
// cursor points at the line feed that ends the next line to take.
// LastLineFeed gives the first cursor (null when the body has none).
// TakeLastLine cuts the line at the cursor off (its line feed becomes a
// zero), returns its start and moves the cursor to the line before (null
// when this was the first). Text after the last line feed is never taken: a
// line without its line feed may be cut short.
char* LastLineFeed(char* body);
char* TakeLastLine(char* body, char** cursor);

// A body line: a kind letter, a comma, then the fields. Returns the kind
// ('a' to 'h') and sets *rest to everything after the comma; the fields of
// rest, split at every comma, are in g.splitFields. Returns 0 (skip the
// line) for a line without a comma after its first character, of another
// kind, with nothing after the comma, or a registry line ("c", "e") without
// a key: an empty path would name the current drive's root, an empty key
// the root key with everything below it.
char ParseLogLine(const char* line, const char** rest);

// The argument of the uninstaller's command line (new text): what follows
// the quoted program path when the line holds two double quotes (else the
// whole line), without blanks at either end and without one pair of double
// quotes around it.
char* UninstallerArgument(const char* commandLine);
// Whether an argument names a log: longer than ".log" and ending in it (any
// case). The relaunched copy is the process started with such an argument.
bool IsLogPath(const char* argument);
// The log beside an uninstaller: its path with ".log" in place of its last
// extension (new text).
char* DefaultLogPath(const char* modulePath);

// The folders the replay could not remove, made ready for the leftover view:
// a folder inside another one of the list (or equal to it, in any case) is
// dropped, and the rest is sorted by name without regard to case.
void NormalizeLeftoverFolders(TextList* folders);

// The batch file that deletes the running copy once it has ended, then
// itself (new text; CR LF line ends, none after the last line).
char* SelfRemovalBatch(const char* modulePath, const char* batchPath);
