// tw-run-restricted: runs a command line with the Administrators group of the
// caller's token turned off (deny-only), waits for it and returns its exit code.
//
//   tw-run-restricted.exe PROGRAM [ARGS...]
#include <windows.h>
#include <stdio.h>

int main() {
    // The command line after this program's own name.
    char* rest = GetCommandLineA();
    bool quoted = *rest == '"';
    for (++rest; *rest && (quoted ? *rest != '"' : *rest != ' '); ++rest) {}
    if (*rest == '"') ++rest;
    while (*rest == ' ') ++rest;
    if (!*rest) {
        fprintf(stderr, "usage: tw-run-restricted PROGRAM [ARGS...]\n");
        return 2;
    }
    HANDLE token, restricted;
    SID_IDENTIFIER_AUTHORITY nt = {SECURITY_NT_AUTHORITY};
    PSID admins;
    SID_AND_ATTRIBUTES disable = {};
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token) ||
        !AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &admins)) {
        fprintf(stderr, "token: %lu\n", GetLastError());
        return 2;
    }
    disable.Sid = admins;
    if (!CreateRestrictedToken(token, 0, 1, &disable, 0, nullptr, 0, nullptr, &restricted)) {
        fprintf(stderr, "CreateRestrictedToken: %lu\n", GetLastError());
        return 2;
    }
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION process;
    if (!CreateProcessAsUserA(restricted, nullptr, rest, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process)) {
        fprintf(stderr, "CreateProcessAsUser: %lu\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(process.hProcess, &code);
    return int(code);
}
