/*
 * Probes the running system for the levels MeasureSystem records in g: Windows version, Internet
 * Explorer, DirectX and Access levels, and the administrator flag. Version queries share one
 * static record. The DirectX probe climbs a ladder of interfaces and libraries, raising its result
 * before each step so a failure leaves the last level reached. Module versions come from
 * DllGetVersion when a library answers it, else from the version resource.
 */
#include <windows.h>
#include <objbase.h>
#include "access.h"
#include "heap.h"
#include "libraries.h"
#include "privileges.h"
#include "probes.h"
#include "registry.h"
#include "state.h"
#include "text.h"

// The version record with the extended size when the system takes it, else
// with the basic size (or, with basicOnly, with the basic size at once).
static OSVERSIONINFOEXA* QueryVersion(bool basicOnly) {
    // One static record serves every caller; each call overwrites what the previous pointer
    // showed.
    static OSVERSIONINFOEXA info;
    memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    // Older systems reject the extended size, so the query is repeated with the basic one.
    if (!basicOnly && GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return &info;
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    return GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) ? &info : nullptr;
}

int GetWindowsVersionCode() {
    OSVERSIONINFOEXA* info = QueryVersion(false);
    return info ? ClassifyWindowsVersion(info->dwPlatformId, info->dwMajorVersion, info->dwMinorVersion,
                                        info->szCSDVersion)
                : kWindowsUnknown;
}

bool IsWindowsNT() {
    // A failed query leaves g.isWindowsNT with its earlier value.
    if (OSVERSIONINFOEXA* info = QueryVersion(true)) g.isWindowsNT = info->dwPlatformId == VER_PLATFORM_WIN32_NT;
    return g.isWindowsNT;
}

bool IsWindows95() {
    OSVERSIONINFOEXA* info = QueryVersion(true);
    return info && info->dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info->dwMajorVersion == 4 &&
           info->dwMinorVersion == 0;
}

int GetIeVersion() {
    // Packed names selected by source: 0 Version, 1 Build, 2 IVer.
    static const char kValues[] = "Version\0Build\0IVer\0";
    // Source 0 reads the Internet Explorer key directly under Software\Microsoft, the later
    // sources the one under Windows; the first value present decides the index.
    for (int source = kIeVersionValue; source <= kIeIVerValue; ++source) {
        char* text = ReadRegistryString(kRootLocalMachine,
                                        source ? "Software\\Microsoft\\Windows\\Internet Explorer"
                                               : "Software\\Microsoft\\Internet Explorer",
                                        PackedText(kValues, source));
        if (!text) continue;
        int fine = IeFineCode(source, text);
        MemRelease(text);
        return IeIndexFromFineCode(fine);
    }
    // No value found in any source gives index 0.
    return 0;
}

// Interface identifiers of the DirectX objects the probe asks for.
static const GUID kDirectXIds[] = {
    {0xB3A6F3E0, 0x2B43, 0x11CF, {0xA2, 0xDE, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}},   // IDirectDraw2
    {0xDA044E00, 0x69B2, 0x11D0, {0xA1, 0xD5, 0x00, 0xAA, 0x00, 0xB8, 0xDF, 0xBB}},   // IDirectDrawSurface3
    {0x0B2B8630, 0xAD35, 0x11D0, {0x8E, 0xA6, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}},   // IDirectDrawSurface4
    {0x636B9F10, 0x0C7D, 0x11D1, {0x95, 0xB2, 0x00, 0x20, 0xAF, 0xDC, 0x74, 0x21}},   // DirectMusic object
    {0x6536115A, 0x7B2D, 0x11D2, {0xBA, 0x18, 0x00, 0x00, 0xF8, 0x75, 0xAC, 0x12}},   // IDirectMusic
    {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}},   // IDirectDraw7
};
enum { kIdDraw2, kIdSurface3, kIdSurface4, kIdMusicObject, kIdMusic, kIdDraw7 };

// A COM object seen through its table of functions.
struct ComObject {
    // Slots 0 to 2 are IUnknown's, other[i] is slot i + 3, and setCooperativeLevel lands at slot
    // 20.
    struct Table {
        HRESULT(WINAPI* queryInterface)(ComObject*, const GUID*, ComObject**);
        ULONG(WINAPI* addRef)(ComObject*);
        ULONG(WINAPI* release)(ComObject*);
        void* other[17];
        HRESULT(WINAPI* setCooperativeLevel)(ComObject*, HWND, DWORD);   // IDirectDraw, slot 20
    }* table;
};
enum { kCreateSurfaceSlot = 6 };
// From the DirectDraw interface: surface description flags and capabilities.
enum { kSurfaceHasCaps = 1, kPrimarySurface = 0x200, kCooperateNormally = 8 };

// A null object, left by a failed earlier step, counts as a failed query.
static bool Query(ComObject* object, int id, ComObject** result) {
    return object && SUCCEEDED(object->table->queryInterface(object, &kDirectXIds[id], result));
}

int GetDirectXVersion() {
    typedef HRESULT(WINAPI * CreateFn)(GUID*, ComObject**, void*);
    typedef HRESULT(WINAPI * CreateExFn)(GUID*, ComObject**, const GUID*, void*);
    typedef HRESULT(WINAPI * CreateSurfaceFn)(ComObject*, void*, ComObject**, void*);
    // Every object and library the probe obtains, released at the end.
    ComObject* objects[6] = {};
    enum { kDraw, kDraw2, kSurface, kSurfaceMore, kMusic, kDraw7 };
    HMODULE libraries[3] = {};
    // Each level is set before the step that would prove the next one, so a failure returns the
    // level before it; e.g. DirectDrawCreate working but IDirectDraw2 missing gives 0x100.
    int result = 0;
    bool comStarted = false;
    HMODULE draw = libraries[0] = LoadSystemLibrary("DDRAW.DLL");
    CreateFn create = draw ? reinterpret_cast<CreateFn>(GetProcAddress(draw, "DirectDrawCreate")) : nullptr;
    if (!create || FAILED(create(nullptr, &objects[kDraw], nullptr))) goto done;
    result = 0x100;
    if (!Query(objects[kDraw], kIdDraw2, &objects[kDraw2])) goto done;
    result = 0x200;
    if (!(libraries[1] = LoadSystemLibrary("DINPUT.DLL")) || !GetProcAddress(libraries[1], "DirectInputCreateA"))
        goto done;
    {
        result = 0x301;
        // The surface description: its size, its flags, ..., its capabilities last.
        DWORD surface[27] = {sizeof surface, kSurfaceHasCaps};
        surface[26] = kPrimarySurface;
        ComObject* dd = objects[kDraw];
        if (FAILED(dd->table->setCooperativeLevel(dd, nullptr, kCooperateNormally)) ||
            FAILED(reinterpret_cast<CreateSurfaceFn>(dd->table->other[kCreateSurfaceSlot - 3])(
                dd, surface, &objects[kSurface], nullptr)))
            goto done;
    }
    // The primary surface was created, so the level falls back from 0x301 to 0x300 while the
    // surface interfaces are tested.
    result = 0x300;
    if (!Query(objects[kSurface], kIdSurface3, &objects[kSurfaceMore])) goto done;
    // The IDirectDrawSurface3 pointer is only proof of support; it is released so its slot can
    // take the IDirectDrawSurface4 query.
    objects[kSurfaceMore]->table->release(objects[kSurfaceMore]);
    objects[kSurfaceMore] = nullptr;
    result = 0x500;
    if (!Query(objects[kSurface], kIdSurface4, &objects[kSurfaceMore])) goto done;
    result = 0x600;
    // comStarted is set only on success, so CoUninitialize is called only to match a successful
    // CoInitialize.
    comStarted = SUCCEEDED(CoInitialize(nullptr));
    if (FAILED(CoCreateInstance(kDirectXIds[kIdMusicObject], nullptr, CLSCTX_INPROC_SERVER, kDirectXIds[kIdMusic],
                                reinterpret_cast<void**>(&objects[kMusic]))))
        goto done;
    {
        result = 0x601;
        // DirectDrawCreateEx is looked up in the same DDRAW.DLL module held since the start.
        CreateExFn createEx = reinterpret_cast<CreateExFn>(GetProcAddress(draw, "DirectDrawCreateEx"));
        if (!createEx || FAILED(createEx(nullptr, &objects[kDraw7], &kDirectXIds[kIdDraw7], nullptr))) goto done;
    }
    result = 0x700;
    if (!(libraries[2] = LoadSystemLibrary("D3D8.DLL"))) goto done;
    result = 0x800;
    {
        char* version = ReadRegistryString(kRootLocalMachine, "Software\\Microsoft\\DirectX", "Version");
        // A registry version beginning with "4.08.01" raises 0x800 to 0x801.
        if (version && TextLength(version) >= 7 && !memcmp(version, "4.08.01", 7)) result = 0x801;
        MemRelease(version);
    }
    // D3D9.DLL is loaded only to test that it exists, then freed at once.
    if (HMODULE d3d9 = LoadSystemLibrary("D3D9.DLL")) {
        FreeLibrary(d3d9);
        result = 0x900;
    }
done:
    if (result < 0x800) OutputDebugStringA("DirectX probe stopped early\r\n");
    // Objects are released newest first, and all before the libraries whose code implements them
    // are freed.
    for (int i = 5; i >= 0; --i)
        if (objects[i]) objects[i]->table->release(objects[i]);
    if (comStarted) CoUninitialize();
    for (HMODULE library : libraries)
        if (library) FreeLibrary(library);
    return result;
}

int GetAccessVersion() {
    char* path = ReadRegistryString(kRootLocalMachine, kAccessPathKey, nullptr);
    uint32_t ms, ls;
    // A missing path or an unreadable version gives code 0.
    int code = path && GetModuleVersion(path, &ms, &ls, false) ? AccessCodeFromVersion(ms, ls) : 0;
    MemRelease(path);
    return code;
}

bool GetModuleVersion(const char* path, uint32_t* versionMs, uint32_t* versionLs, bool checkType) {
    *versionMs = *versionLs = 0;
    // Without checkType every path is tried through DllGetVersion.
    bool library = !checkType;
    if (checkType) {
        // Only libraries, controls and type libraries answer DllGetVersion.
        DWORD type;
        size_t n = TextLength(path);
        // The last four bytes are read as one little-endian word; OR-ing 0x20202000 lowercases the
        // three letters but not the dot, so ".DLL" (0x4C4C442E) becomes 0x6C6C642E.
        uint32_t ending = n > 4 ? *reinterpret_cast<const uint32_t UNALIGNED*>(path + n - 4) | 0x20202000 : 0;
        // Type 6 is SCS_64BIT_BINARY.
        library = GetBinaryTypeA(path, &type) && (type == SCS_32BIT_BINARY || type == 6) &&
                  (ending == 0x6C6C642E || ending == 0x78636F2E || ending == 0x626C742E);   // .dll .ocx .tlb
    }
    if (library) {
        typedef HRESULT(CALLBACK * GetVersionFn)(DWORD*);
        HMODULE module = LoadLibraryA(path);
        GetVersionFn getVersion = module ? reinterpret_cast<GetVersionFn>(GetProcAddress(module, "DllGetVersion")) : nullptr;
        // DLLVERSIONINFO: size, major, minor, build, platform.
        DWORD info[5] = {20};
        bool found = getVersion && SUCCEEDED(getVersion(info));
        if (module) FreeLibrary(module);
        if (found) {
            *versionMs = info[1] << 16 | (info[2] & 0xFFFF);
            *versionLs = info[3] << 16;
            return true;
        }
    }
    // Reached when no DllGetVersion answer was obtained; the version resource decides.
    return ReadFileVersion(path, checkType, versionMs, versionLs);
}

void MeasureSystem() {
    g.ieVersion = GetIeVersion();
    g.directXVersion = GetDirectXVersion();
    g.accessVersion = GetAccessVersion();
    bool administrator;
    // When the token cannot be read, g.isAdministrator keeps its earlier value.
    if (IsAdministrator(&administrator)) g.isAdministrator = administrator;
    g.windowsVersion = GetWindowsVersionCode();
}
