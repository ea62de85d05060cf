// What the install thread shares with the file extraction.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EngineWindow {
    HWND page;                 // progress page; null in a silent run
    HWND bar;                  // progress bar 1023
    HWND fileLabel;            // 1005
    HWND phaseLabel;           // 1004
    HDC labelDc;               // of the file label, for shortening paths
    RECT labelRect;            // as wide as the file label, 0 high
};
extern EngineWindow engineWindow;

// A message id: group (0x60, 0x70) << 8 | index.
constexpr uint32_t Message(uint32_t group, uint32_t index) { return group << 8 | index; }

// Shows message id of the current language with up to two texts, owned by
// owner, with the setup's caption. Returns the button pressed.
int AskUser(void* owner, uint32_t id, const char* arg1, const char* arg2, uint32_t flags);
// A failure the user is told of (Yes/No, error icon); clears noErrors.
// True when the user chose to skip the item and go on.
bool ReportFailure(void* owner, uint32_t id, const char* arg1, const char* arg2);

// Waits while the wizard holds the thread; false when a cancel arrived.
bool KeepRunning();

// Creates or empties a file for writing (shared for reading).
HANDLE CreateWriteFile(const char* path, DWORD attributes);
// A new temporary file "TWK....tmp" in the temporary folder; path holds
// MAX_PATH characters ("" when none could be made).
void MakeTempName(char* path);

void SetProgress(uint32_t percent);
void ShowLabel(HWND label, const char* text);
void ShowPath(const char* path);

// Walks the file tree of the package inside the mapped executable (view,
// size bytes). False when the installation must stop.
bool ExtractFileTree(const uint8_t* view, uint32_t size, void* logFile);
