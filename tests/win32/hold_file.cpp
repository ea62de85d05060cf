// tw-hold-file MARKER SECONDS PATH...: opens every PATH for reading, sharing
// it for reading only, so that no other program can open it for writing;
// then creates MARKER and holds the files until MARKER is deleted or SECONDS
// have passed. Exit code 2 when a file cannot be opened.
#include <windows.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    for (int i = 3; i < argc; ++i)
        if (CreateFileA(argv[i], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr) ==
            INVALID_HANDLE_VALUE)
            return 2;
    CloseHandle(CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    for (DWORD end = GetTickCount() + DWORD(atoi(argv[2])) * 1000;
         GetTickCount() < end && GetFileAttributesA(argv[1]) != INVALID_FILE_ATTRIBUTES;)
        Sleep(50);
    return 0;   // the handles close with the process
}
