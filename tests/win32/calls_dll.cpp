// tw-calls.dll: functions for the DLL-call checks. Each export notes its name,
// its arguments and where its arguments began on the stack (the stack pointer
// at its entry plus four bytes per argument), so that a caller can tell
// whether the right number of arguments arrived and whether its stack stayed
// where it was from call to call. Cdecl and stdcall exports with 0, 1 and 2
// arguments; exported without decoration (--kill-at).
#include <windows.h>
#include <ole2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char lastCall[1024];
static uintptr_t lastStack;
static int oleWasInitialised = -1;

static void Note(const char* name, int count, const char* a, const char* b, void* frame) {
    // With the frame pointer kept, the frame address is the stack pointer at
    // entry minus the pushed frame pointer.
    lastStack = reinterpret_cast<uintptr_t>(frame) + 4 + 4 * count;
    snprintf(lastCall, sizeof lastCall, "%s(%s%s%s)", name, count > 0 ? a : "", count > 1 ? "," : "",
             count > 1 ? b : "");
}
#define NOTE(count, a, b) Note(__func__, count, a, b, __builtin_frame_address(0))

extern "C" {
__declspec(dllexport) const char* __cdecl LastCall() { return lastCall; }
__declspec(dllexport) uintptr_t __cdecl LastStack() { return lastStack; }
__declspec(dllexport) int __cdecl OleWasInitialised() { return oleWasInitialised; }

__declspec(dllexport) int __cdecl CdeclZero() { NOTE(0, "", ""); return 10; }
__declspec(dllexport) int __cdecl CdeclOne(const char* a) { NOTE(1, a, ""); return 11; }
__declspec(dllexport) int __cdecl CdeclTwo(const char* a, const char* b) { NOTE(2, a, b); return 12; }
__declspec(dllexport) int __stdcall StdZero() { NOTE(0, "", ""); return 20; }
__declspec(dllexport) int __stdcall StdOne(const char* a) { NOTE(1, a, ""); return 21; }
__declspec(dllexport) int __stdcall StdTwo(const char* a, const char* b) { NOTE(2, a, b); return 22; }

// Returns its argument as a number: the error-value checks.
__declspec(dllexport) int __stdcall Echo(const char* a) { NOTE(1, a, ""); return atoi(a); }

// Creates the file its argument names: proof that this copy was loaded.
__declspec(dllexport) void __cdecl Touch(const char* path) {
    NOTE(1, path, "");
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
}

// Notes whether OLE was initialised on the calling thread: initialising it
// again then reports S_FALSE.
static HRESULT Registration(const char* name, void* frame) {
    Note(name, 0, "", "", frame);
    HRESULT result = OleInitialize(nullptr);
    oleWasInitialised = result == S_FALSE;
    if (SUCCEEDED(result)) OleUninitialize();
    return S_OK;
}
__declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
    return Registration("DllRegisterServer", __builtin_frame_address(0));
}
__declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
    return Registration("DllUnregisterServer", __builtin_frame_address(0));
}
__declspec(dllexport) HRESULT __stdcall TLBRegister() { return Registration("TLBRegister", __builtin_frame_address(0)); }
}
