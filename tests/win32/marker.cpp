// tw-marker.exe: a program for the launch checks. "tw-marker OUT MS" waits MS
// milliseconds and then writes what it was started with into OUT: its
// working folder, the show mode and flags of its start-up information and its
// command line. Without arguments (opened through the shell) it writes
// opened.txt beside itself.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char out[MAX_PATH];
    int wait = 0;
    if (__argc > 1) {
        lstrcpynA(out, __argv[1], MAX_PATH);
        if (__argc > 2) wait = atoi(__argv[2]);
    } else {
        GetModuleFileNameA(nullptr, out, MAX_PATH);
        strcpy(strrchr(out, '\\') + 1, "opened.txt");
    }
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    Sleep(DWORD(wait));
    // Written under another name and moved into place: a reader never sees
    // half a file.
    char temp[MAX_PATH + 8];
    snprintf(temp, sizeof temp, "%s.tmp", out);
    FILE* file = fopen(temp, "w");
    if (!file) return 1;
    fprintf(file, "folder=%s\nshow=%u\nflags=0x%lX\ncommand=%s\n", folder, startup.wShowWindow,
            startup.dwFlags, GetCommandLineA());
    fclose(file);
    return MoveFileExA(temp, out, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
