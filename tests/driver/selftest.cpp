// twselftest: a small GUI program that the driver's self-tests run.
//
//   twselftest box FLAGS "CAPTION" "TEXT" [box ...]   message boxes in turn; the
//                                     exit code holds the answers, one per hex digit
//   twselftest spawn ARGS...          starts a copy of itself with ARGS, exits with 7
//   twselftest dialog                 a page with an edit, a check box, Next and Cancel;
//                                     Next ends with 100 + checked + 2 * (text == "hello")
//   twselftest sleep MS               waits, exits with 0
//   twselftest exit N                 exits with N
//   twselftest crash                  writes through a null pointer
#include <windows.h>
#include <stdlib.h>
#include <string.h>

static INT_PTR CALLBACK PageProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(wp) == 1011) {
        char text[64];
        GetDlgItemTextA(dlg, 1001, text, sizeof text);
        int code = 100 + (IsDlgButtonChecked(dlg, 1002) == BST_CHECKED ? 1 : 0) +
                   (strcmp(text, "hello") == 0 ? 2 : 0);
        EndDialog(dlg, code);
        return TRUE;
    }
    if (LOWORD(wp) == IDCANCEL) {
        if (MessageBoxA(dlg, "Really cancel?", "Selftest Page", MB_YESNO | MB_ICONQUESTION) == IDYES)
            EndDialog(dlg, 2);
        return TRUE;
    }
    return FALSE;
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    int argc = __argc;
    char** argv = __argv;
    if (argc < 2) return 255;
    if (!strcmp(argv[1], "box")) {
        unsigned code = 0;
        for (int i = 1; i + 3 < argc + 0 && !strcmp(argv[i], "box"); i += 4) {
            UINT flags = UINT(strtoul(argv[i + 1], nullptr, 0));
            int answer = MessageBoxA(nullptr, argv[i + 3], argv[i + 2], flags);
            code = code * 16 + unsigned(answer);
        }
        return int(code);
    }
    if (!strcmp(argv[1], "spawn")) {
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        // The rest of our own command line, as it was given.
        const char* rest = strstr(GetCommandLineA(), " spawn ");
        if (!rest) return 254;
        char cmd[4096];
        wsprintfA(cmd, "\"%s\" %s", self, rest + 7);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi;
        if (!CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return 253;
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return 7;
    }
    if (!strcmp(argv[1], "dialog")) return int(DialogBoxParamA(inst, MAKEINTRESOURCEA(100), nullptr, PageProc, 0));
    if (!strcmp(argv[1], "sleep") && argc > 2) {
        Sleep(DWORD(atoi(argv[2])));
        return 0;
    }
    if (!strcmp(argv[1], "exit") && argc > 2) return atoi(argv[2]);
    if (!strcmp(argv[1], "crash")) {
        *static_cast<volatile int*>(nullptr) = 1;
        return 0;
    }
    return 255;
}
