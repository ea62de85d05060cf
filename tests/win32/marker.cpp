// tw-marker.exe: a program for the launch checks.
//
//   tw-marker OUT MS          waits MS milliseconds, then writes into OUT how
//                             it was started: its working folder, the show
//                             mode and flags of its start-up information and
//                             its command line
//   tw-marker OUT MS TAG [PROBE]
//                             appends a line to OUT: TAG, and with PROBE " +"
//                             when that path exists, " -" when it does not
//   tw-marker                 (opened through the shell) writes opened.txt
//                             beside itself, as the first form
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
    Sleep(DWORD(wait));
    if (__argc > 3) {
        FILE* file = fopen(out, "ab");
        if (!file) return 1;
        const char* probe = __argc > 4 ? (GetFileAttributesA(__argv[4]) != INVALID_FILE_ATTRIBUTES ? " +" : " -") : "";
        fprintf(file, "%s%s\n", __argv[3], probe);
        fclose(file);
        return 0;
    }
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    // Written under another name and moved into place: a reader never sees
    // half a file.
    char temp[MAX_PATH + 8];
    snprintf(temp, sizeof temp, "%s.tmp", out);
    FILE* file = fopen(temp, "wb");
    if (!file) return 1;
    fprintf(file, "folder=%s\nshow=%u\nflags=0x%lX\ncommand=%s\n", folder, startup.wShowWindow,
            startup.dwFlags, GetCommandLineA());
    fclose(file);
    return MoveFileExA(temp, out, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
