// Programs and documents opened, and DLL functions called, for the script's
// type 13 and 14 records and the uninstaller's "d" and "f" lines.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include "launch.h"
#include "heap.h"
#include "libraries.h"
#include "paths.h"
#include "text.h"

void LaunchProgram(const char* verb, const char* file, const char* workingFolder, int32_t wait,
                   int32_t runOnce, int32_t showMode, int* index, TextList* list) {
    int show = showMode == 1 ? SW_SHOWMINNOACTIVE : showMode == 2 ? SW_SHOWMAXIMIZED : SW_SHOW;
    char* folder = CopyText(workingFolder);
    StripTrailingSlash(folder);
    const char* directory = folder && *folder ? folder : nullptr;
    bool ran = true;
    if (TextsEqual(verb, "open", false)) {
        ShellExecuteA(nullptr, "open", file, nullptr, directory, show);
    } else {
        char* commandLine = ConcatTexts("\"", verb, "\" ", file);
        STARTUPINFOA startup = {sizeof startup};
        startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
        startup.wShowWindow = WORD(show);
        PROCESS_INFORMATION process;
        // A program that does not start keeps its record for the next time.
        ran = commandLine && CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE,
                                            CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP |
                                                NORMAL_PRIORITY_CLASS,
                                            nullptr, directory, &startup, &process);
        if (ran) {
            CloseHandle(process.hThread);
            // The caller's windows keep painting while the program runs.
            while (wait && WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
                MSG msg;
                while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
            }
            CloseHandle(process.hProcess);
        }
        MemRelease(commandLine);
    }
    if (ran) DropRunOnceRecord(runOnce, index, list);
    MemRelease(folder);
}

// Calls function with count (0 to 2) of the pointers in arguments, pushed
// last first. The called function may or may not take its arguments off the
// stack: the stack pointer is kept in a register the callee preserves and put
// back afterwards, so both conventions leave the stack as it was.
static intptr_t CallExport(FARPROC function, const char* const* arguments, int count) {
    intptr_t result;
    asm volatile(
        "movl %%esp, %%edi\n\t"
        "1:\n\t"
        "decl %%ecx\n\t"
        "js 2f\n\t"
        "pushl (%%edx,%%ecx,4)\n\t"
        "jmp 1b\n"
        "2:\n\t"
        "calll *%%eax\n\t"
        "movl %%edi, %%esp"
        : "=a"(result), "+c"(count), "+d"(arguments)
        : "0"(function)
        : "edi", "memory", "cc");
    return result;
}

// A DLL named by the script is loaded from the path it names, with the
// libraries it needs looked up beside it and in the system folder, never in
// the setup's own folder; a bare name is looked up in the system folder only.
static HMODULE LoadScriptLibrary(const char* path) {
    if (!FindChar(path, '\\', -1, true)) return LoadSystemLibrary(path);
    // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32, where
    // the system knows them.
    HMODULE module = LoadLibraryExA(path, nullptr, 0x900);
    return module ? module : LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool CallDllFunction(const char* dllPath, const char* functionName, const char* firstArgument,
                     const char* secondArgument, int32_t runOnce, const char* errorValue,
                     int* index, TextList* list) {
    HMODULE module = LoadScriptLibrary(dllPath);
    if (!module) return true;
    bool result = true;
    if (FARPROC function = GetProcAddress(module, functionName)) {
        static const char kRegistrationNames[] =
            "DllRegisterServer\0DllUnregisterServer\0TLBRegister\0TLBUnregister\0";
        bool registration = false;
        for (const char* name = kRegistrationNames; *name; name += TextLength(name) + 1)
            registration |= TextsEqual(functionName, name, true);
        const char* arguments[2] = {firstArgument, secondArgument};
        int count = registration || !*firstArgument ? 0 : !*secondArgument ? 1 : 2;
        // The registration entry points run with OLE initialised, or not at all.
        HRESULT ole = registration ? OleInitialize(nullptr) : S_OK;
        if (ole == S_OK || ole == S_FALSE) {
            intptr_t returned = CallExport(function, arguments, count);
            if (registration) OleUninitialize();
            if (*errorValue) {
                result = int32_t(returned) != ParseNumber(errorValue);
                MessageBoxA(nullptr, result ? "succ" : "error", result ? "" : "dll function returned", MB_OK);
            }
        }
        DropRunOnceRecord(runOnce, index, list);
    }
    FreeLibrary(module);
    return result;
}
