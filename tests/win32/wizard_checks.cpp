// Checks of the wizard's background window and destination folder logic
// under Wine.
//
//   stub-wizard-checks.exe folder REPORT
//       CheckInstallFolder, the space labels of a destination page, free
//       space and Browse. The message boxes come in a fixed order for the
//       driver to record (see tests/e2e/test_wizard_parts.py); the folder
//       browser is answered by the driver with its OK button.
//   stub-wizard-checks.exe background REPORT READY DONE
//       The background window with captions and a gradient, checked pixel by
//       pixel; once the first picture stands, the file READY is created and
//       the program waits (up to a minute) for the file DONE, so that the
//       screen can be photographed.
//
// Failed checks go to REPORT; the exit code is the number of failed checks.
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include "access.h"
#include "background.h"
#include "check.h"
#include "folder.h"
#include "heap.h"
#include "libraries.h"
#include "look.h"
#include "state.h"
#include "textlist.h"
#include "texts.h"
#include "variables.h"

int checksPassed, checksFailed;

static std::string base;   // the folder of this program

static std::string Text(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

static void SetTexts(uint32_t group, std::initializer_list<std::pair<int, const char*>> texts) {
    TextList* table = TextTable(g.currentLanguage, group);
    for (auto& t : texts) TextListSetAt(table, t.first, t.second);
}

// ------------------------------------------------------------ a stand-in for the free space

// GetDiskFreeSpaceExA answered by the checks: its entry is overwritten with a
// jump while a case needs a known amount of free space (a real disk of the
// test machine has more than any 32-bit requirement).
namespace fake {

uint64_t freeBytes;
bool fails;
int calls;
std::string root;

BOOL WINAPI FreeSpace(LPCSTR path, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER free) {
    ++calls;
    root = path ? path : "(null)";
    if (fails) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (available) available->QuadPart = freeBytes;
    if (total) total->QuadPart = freeBytes * 2;
    if (free) free->QuadPart = freeBytes + 1;
    return TRUE;
}

BYTE* target;
BYTE saved[5];

void Install() {
    target = reinterpret_cast<BYTE*>(GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "GetDiskFreeSpaceExA"));
    DWORD old;
    VirtualProtect(target, 5, PAGE_EXECUTE_READWRITE, &old);
    memcpy(saved, target, 5);
    target[0] = 0xE9;
    int32_t jump = int32_t(reinterpret_cast<BYTE*>(&FreeSpace) - (target + 5));
    memcpy(target + 1, &jump, 4);
    VirtualProtect(target, 5, old, &old);
    FlushInstructionCache(GetCurrentProcess(), target, 5);
    calls = 0;
    fails = false;
}

void Remove() {
    DWORD old;
    VirtualProtect(target, 5, PAGE_EXECUTE_READWRITE, &old);
    memcpy(target, saved, 5);
    VirtualProtect(target, 5, old, &old);
    FlushInstructionCache(GetCurrentProcess(), target, 5);
}

}  // namespace fake

// ------------------------------------------------------------ CheckInstallFolder

// A folder whose access list lets nobody add files or subfolders.
static bool MakeLockedFolder(const std::string& path) {
    CreateDirectoryA(path.c_str(), nullptr);
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) return false;
    BYTE aclBuffer[256];
    ACL* acl = reinterpret_cast<ACL*>(aclBuffer);
    bool ok = InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION) &&
              AddAccessDeniedAce(acl, ACL_REVISION, FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY, everyone) &&
              AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_READ | GENERIC_EXECUTE | DELETE | READ_CONTROL |
                                                         WRITE_DAC, everyone);
    SECURITY_DESCRIPTOR descriptor;
    ok = ok && InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
         SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, &descriptor);
    FreeSid(everyone);
    return ok;
}

// The boxes these cases raise, in order: general message 2; error 31 with
// the path; error 39, 32 and 33 with the folder.
static void CheckFolderCases(HWND owner) {
    std::string fresh = base + "\\New\\Sub";
    CHECK(CheckInstallFolder(owner, fresh.c_str()));
    CHECK(CheckInstallFolder(owner, base.c_str()));
    CHECK(CheckInstallFolder(owner, "C:"));
    CHECK(!CheckInstallFolder(owner, "Relative\\App"));
    CHECK(!CheckInstallFolder(owner, "R:\\App"));

    // Free space below the requirement; equal passes.
    fake::Install();
    fake::freeBytes = 5000;
    g.packageHeader.installedSize = 5000;
    CHECK(CheckInstallFolder(owner, fresh.c_str()));
    CHECK_SAME(fake::root, "C:\\");
    g.packageHeader.installedSize = 5001;
    CHECK(!CheckInstallFolder(owner, fresh.c_str()));
    fake::Remove();
    g.packageHeader.installedSize = 0;

    std::string locked = base + "\\Locked";
    CHECK(MakeLockedFolder(locked));
    CHECK(!CheckInstallFolder(owner, locked.c_str()));
    CHECK(!CheckInstallFolder(owner, (locked + "\\App").c_str()));
}

// ------------------------------------------------------------ free space

static void FreeSpaceCases(HWND label) {
    ULARGE_INTEGER available;
    CHECK(GetDiskFreeSpaceExA("C:\\", &available, nullptr, nullptr));
    uint64_t bytes = GetFreeDiskSpace("C:");
    // Other programs write to the same disk meanwhile: close is enough.
    uint64_t diff = bytes > available.QuadPart ? bytes - available.QuadPart : available.QuadPart - bytes;
    CHECK(bytes > 0 && diff < available.QuadPart / 100);
    CHECK(GetFreeDiskSpace("C:\\Windows\\System32") > 0);
    CHECK(GetFreeDiskSpace("R:") == 0);
    CHECK(GetFreeDiskSpace("") == 0);
    FormatDiskSize("C:", label);
    std::string shown = Text(label);
    unsigned long value = 0;
    char unit[8] = "";
    CHECK(sscanf(shown.c_str(), "%lu %7s", &value, unit) == 2);
    if (bytes >> 10 > 999999) CHECK(std::string(unit) == "Mb" && value == (bytes >> 20) ||
                                    std::string(unit) == "Mb" && value + 1 == (bytes >> 20));

    // What is asked of the system, and how the answer is shown.
    fake::Install();
    struct { const char* drive; uint64_t bytes; const char* root; const char* text; } cases[] = {
        {"C:", 999999ull * 1024 + 1023, "C:\\", "999999 Kb"},
        {"d:\\Tools\\Bin", 1000000ull * 1024, "d:\\", "976 Mb"},
        {"\\\\server\\share\\Apps\\Acme", 3ull << 40, "\\\\server\\share\\", "3145728 Mb"},
        {"Z:", 1023, "Z:\\", "0 Kb"},
    };
    for (auto& c : cases) {
        fake::freeBytes = c.bytes;
        CHECK(GetFreeDiskSpace(c.drive) == c.bytes);
        FormatDiskSize(c.drive, label);
        CHECK_SAME(fake::root, c.root);
        CHECK_SAME(Text(label), c.text);
    }
    fake::fails = true;
    CHECK(GetFreeDiskSpace("C:") == 0);
    FormatDiskSize("C:", label);
    CHECK_SAME(Text(label), "0 Kb");
    fake::Remove();
}

// ------------------------------------------------------------ the destination page

static LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // As the wizard's page does: a change of the edit refreshes the labels.
    if (message == WM_COMMAND && LOWORD(wParam) == 1018 && HIWORD(wParam) == EN_CHANGE)
        DestinationPathChanged(window);
    return DefWindowProcA(window, message, wParam, lParam);
}

struct Page {
    HWND frame, page, edit, disk, required, free;
};

static Page MakePage() {
    WNDCLASSA pageClass = {};
    pageClass.lpfnWndProc = PageProc;
    pageClass.hInstance = GetModuleHandleA(nullptr);
    pageClass.lpszClassName = "TwPage";
    RegisterClassA(&pageClass);
    Page p;
    p.frame = CreateWindowExA(0, "STATIC", "Acme Setup", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 520, 300,
                              nullptr, nullptr, nullptr, nullptr);
    p.page = CreateWindowExA(0, "TwPage", "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 260, p.frame, nullptr, nullptr,
                             nullptr);
    auto child = [&](const char* cls, int id, int y) {
        return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, y, 400, 22, p.page,
                               HMENU(INT_PTR(id)), nullptr, nullptr);
    };
    p.edit = child("EDIT", 1018, 10);
    p.disk = child("STATIC", 1006, 40);
    p.required = child("STATIC", 1007, 70);
    p.free = child("STATIC", 1008, 100);
    return p;
}

static void PageCases(const Page& p) {
    SetVariable("%InstallPath%", (base + "\\Acme Editor\\").c_str());
    g.packageHeader.installedSize = 5 * 1024 * 1024 + 100;
    fake::Install();
    fake::freeBytes = 2ull << 30;
    InitDestinationPage(p.page);
    CHECK_SAME(Text(p.edit), base + "\\Acme Editor");
    CHECK(GetFocus() == p.edit);
    CHECK_SAME(Text(p.required), "5120 Kb");
    CHECK_SAME(Text(p.free), "2048 Mb");
    CHECK_SAME(Text(p.disk), "Available free space on disc C:");
    CHECK_SAME(fake::root, "C:\\");

    // Typing: a drive that exists refreshes both labels.
    fake::freeBytes = 500 * 1024;
    SetWindowTextA(p.edit, "z:\\tmp\\Acme");
    CHECK_SAME(Text(p.free), "500 Kb");
    CHECK_SAME(Text(p.disk), "Available free space on disc Z:");
    CHECK_SAME(fake::root, "Z:\\");
    // Nothing changes for a missing drive, a network path or no letter, and
    // nothing is asked of the system.
    int calls = fake::calls;
    for (const char* typed : {"r:\\App", "\\\\server\\share\\App", "1:\\App", ""}) {
        SetWindowTextA(p.edit, typed);
        CHECK_SAME(Text(p.free), "500 Kb");
        CHECK_SAME(Text(p.disk), "Available free space on disc Z:");
    }
    CHECK(fake::calls == calls);

    // A network destination at the start: the share's free space.
    SetVariable("%InstallPath%", "\\\\server\\share\\Acme");
    fake::freeBytes = 7 * 1024;
    InitDestinationPage(p.page);
    CHECK_SAME(fake::root, "\\\\server\\share\\");
    CHECK_SAME(Text(p.free), "7 Kb");
    CHECK_SAME(Text(p.disk), "Available free space on disc \\\\server\\share:");
    // A drive that cannot be queried shows 0 Kb at the start.
    SetVariable("%InstallPath%", "R:\\Acme");
    fake::Remove();
    InitDestinationPage(p.page);
    CHECK_SAME(Text(p.free), "0 Kb");
    CHECK_SAME(Text(p.disk), "Available free space on disc R:");
    g.packageHeader.installedSize = 0;
}

// The driver presses OK in the folder browser, which opens at the nearest
// folder that exists; the product's folder name is appended to it.
static void BrowseCases(const Page& p) {
    SetVariable("%InstallPath%", "C:\\Program Files\\Acme Editor\\");
    SetWindowTextA(p.edit, (base + "\\Deep\\Missing").c_str());
    BrowseDestination(p.page);
    CHECK_SAME(Text(p.edit), base + "\\Acme Editor");
    // The labels followed the edit.
    CHECK_SAME(Text(p.disk), "Available free space on disc C:");
}

static int FolderChecks() {
    SetTexts(kGeneralGroup, {{2, "The installation folder is not valid."}});
    SetTexts(kErrorGroup, {{31, "The target drive does not exist: '%s'."},
                           {32, "Insufficient access rights to create files in '%s'."},
                           {33, "Insufficient access rights to create subfolders in a folder '%s'."},
                           {34, "Access to the target drive is denied."},
                           {39, "There is not enough free space for '%s'."}});
    SetTexts(6, {{4, "Select the destination folder:"}, {6, "Available free space on disc %DISK%:"}});
    Page p = MakePage();
    g.frameWindow = p.frame;
    CheckFolderCases(p.frame);
    FreeSpaceCases(p.free);
    PageCases(p);
    BrowseCases(p);
    DestroyWindow(p.frame);
    return 0;
}

// ------------------------------------------------------------ the background window

static int cancels;

static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == IDCANCEL) ++cancels;
    return DefWindowProcA(window, message, wParam, lParam);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB, top row first
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

static uint32_t Rgb(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

// The client area as it stands on the window's surface.
static Picture Capture(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Pump();
    Sleep(200);
    Pump();
    RECT client;
    GetClientRect(window, &client);
    Picture pic;
    pic.width = client.right;
    pic.height = client.bottom;
    pic.pixels.resize(size_t(pic.width) * pic.height);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), pic.width, -pic.height, 1, 32, BI_RGB};
    void* bits;
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, pic.width, pic.height, dc, 0, 0, SRCCOPY);
    GdiFlush();
    for (size_t i = 0; i < pic.pixels.size(); ++i) pic.pixels[i] = static_cast<uint32_t*>(bits)[i] & 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return pic;
}

// Band i of 200 covers rows i*H/200 up to (i+1)*H/200; its colour lies on
// the straight line from the top colour to the bottom colour.
static uint32_t BandColor(int y, int height, COLORREF top, COLORREF bottom) {
    int band = 0;
    while ((band + 1) * height / 200 <= y) ++band;
    uint32_t color = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        int from = Rgb(top) >> shift & 0xFF, to = Rgb(bottom) >> shift & 0xFF;
        color |= uint32_t(from + (to - from) * band / 199) << shift;
    }
    return color;
}

// Every row of column x has its band's colour; returns the rows that differ.
static int GradientMisses(const Picture& pic, int x) {
    int misses = 0;
    for (int y = 0; y < pic.height; ++y)
        if (pic.At(x, y) != BandColor(y, pic.height, g.gradientTopColor, g.gradientBottomColor)) {
            if (!misses) printf("  row %d: %06x, expected %06x\n", y, pic.At(x, y),
                                BandColor(y, pic.height, g.gradientTopColor, g.gradientBottomColor));
            ++misses;
        }
    return misses;
}

struct Area { int left, top, right, bottom; };

// How many pixels have the colour inside the area and outside it.
static void CountColor(const Picture& pic, uint32_t color, const Area& area, int* inside, int* outside) {
    *inside = *outside = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (pic.At(x, y) == color) {
                bool in = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                ++*(in ? inside : outside);
            }
}

// The size of a text in the font a caption record asks for.
static SIZE Measure(HWND window, const char* text, int points, int weight, bool italic) {
    HDC dc = GetDC(window);
    HFONT font = CreateFontA(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, weight, italic, 0, 0,
                             ANSI_CHARSET, 0, 0, PROOF_QUALITY, 0, "Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    RECT rect = {0, 0, 0, 0};
    DrawTextA(dc, text, -1, &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(window, dc);
    return {rect.right, rect.bottom};
}

static void SetCaptions(std::initializer_list<const char*> records) {
    TextListClear(g.captionList);
    for (const char* record : records) TextListAppend(g.captionList, record);
}

static bool WaitForFile(const std::string& path, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Pump();
        Sleep(100);
    }
    return false;
}

const uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGold = 0xFFD700, kGreen = 0x00FF00;

// The first picture: a title with a shadow at the top left, a line at the
// bottom right, and a third caption that is not drawn.
static void PictureCases(HWND window, const std::string& ready, const std::string& done) {
    SetVariable("%Product%", "Acme Editor 2");
    SetCaptions({"\"%Product% Setup\",left,top,40,30,Tahoma,36,0,7,1,0,0xFFFFFF,4,0x000000",
                 "\"Copyright (c) Acme Software\",Right,Bottom,24,20,Tahoma,14,0,4,0,0,0xFFD700",
                 "\"Never drawn\",left,top,40,10,Tahoma,40,0,7,0,0,0x00FF00"});
    SetWindowTextA(window, "Acme Editor 2 Setup");
    Picture pic = Capture(window);
    SIZE title = Measure(window, "Acme Editor 2 Setup", 36, 700, true);
    SIZE line = Measure(window, "Copyright (c) Acme Software", 14, 400, false);
    Area titleArea = {40, 30, 40 + title.cx, 30 + title.cy};
    Area shadowArea = {44, 34, 44 + title.cx, 34 + title.cy};
    Area lineArea = {pic.width - 24 - line.cx, pic.height - 20 - line.cy, pic.width - 24, pic.height - 20};
    int inside, outside;
    CountColor(pic, kWhite, titleArea, &inside, &outside);
    CHECK(inside > 100 && outside == 0);
    CountColor(pic, kBlack, shadowArea, &inside, &outside);
    CHECK(inside > 20 && outside == 0);
    CountColor(pic, kGold, lineArea, &inside, &outside);
    CHECK(inside > 20 && outside == 0);
    CountColor(pic, kGreen, {0, 0, 0, 0}, &inside, &outside);
    CHECK(outside == 0);
    // The gradient, in a column clear of the captions.
    CHECK(shadowArea.right < lineArea.left);
    CHECK(GradientMisses(pic, (shadowArea.right + lineArea.left) / 2) == 0);
    CHECK(pic.At(pic.width - 1, 0) == Rgb(g.gradientTopColor));
    CHECK(pic.At(0, pic.height - 1) == Rgb(g.gradientBottomColor));

    CloseHandle(CreateFileA(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    CHECK(WaitForFile(done, 60));
}

// Two captions at the same edge: the second one's offset counts from the
// first one.
static void StackingCases(HWND window) {
    SetCaptions({"\"First\",left,top,40,30,Tahoma,30,0,4,0,0,0xFFFFFF",
                 "\"Second\",left,top,60,10,Tahoma,20,0,4,0,0,0xFFD700"});
    Picture pic = Capture(window);
    SIZE first = Measure(window, "First", 30, 400, false), second = Measure(window, "Second", 20, 400, false);
    int inside, outside;
    CountColor(pic, kWhite, {40, 30, 40 + first.cx, 30 + first.cy}, &inside, &outside);
    CHECK(inside > 20 && outside == 0);
    int top = 30 + first.cy + 10;
    CountColor(pic, kGold, {60, top, 60 + second.cx, top + second.cy}, &inside, &outside);
    CHECK(inside > 20 && outside == 0);

    SetCaptions({"\"Low\",right,bottom,10,20,Tahoma,30,0,4,0,0,0xFFFFFF",
                 "\"Lower\",right,bottom,30,5,Tahoma,20,0,4,0,0,0xFFD700"});
    pic = Capture(window);
    SIZE low = Measure(window, "Low", 30, 400, false), lower = Measure(window, "Lower", 20, 400, false);
    int lowTop = pic.height - 20 - low.cy;
    CountColor(pic, kWhite, {pic.width - 10 - low.cx, lowTop, pic.width - 10, lowTop + low.cy}, &inside, &outside);
    CHECK(inside > 20 && outside == 0);
    int lowerTop = lowTop - 5 - lower.cy;
    CountColor(pic, kGold, {pic.width - 30 - lower.cx, lowerTop, pic.width - 30, lowerTop + lower.cy}, &inside,
               &outside);
    CHECK(inside > 20 && outside == 0);

    // Without double quotes a record draws nothing.
    SetCaptions({"White,left,top,0,0,Tahoma,30,0,4,0,0,0xFFFFFF"});
    pic = Capture(window);
    CountColor(pic, kWhite, {0, 0, 0, 0}, &inside, &outside);
    CHECK(outside == 0);
    CHECK(GradientMisses(pic, 0) == 0);
}

// Closing, from the system menu or by another program, is the wizard's
// Cancel; moving, dragging and restoring by a double
// click do nothing; minimising and restoring work.
static void BehaviourCases(HWND window) {
    RECT before, after;
    GetWindowRect(window, &before);
    CHECK(IsZoomed(window));
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    CHECK(cancels == 1 && IsWindow(window));
    SendMessageA(window, WM_CLOSE, 0, 0);
    CHECK(cancels == 2 && IsWindow(window));
    SendMessageA(window, WM_SYSCOMMAND, SC_MOVE, 0);
    SendMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(200, 5));
    SendMessageA(window, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(200, 5));
    Pump();
    GetWindowRect(window, &after);
    CHECK(IsZoomed(window) && EqualRect(&before, &after));
    SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    CHECK(IsIconic(window));
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    CHECK(!IsIconic(window));
    CHECK(cancels == 2);
}

// A window lower than 200 rows: some bands are empty, the others keep their
// places.
static void LowWindowCases(HWND window) {
    SetCaptions({});
    ShowWindow(window, SW_RESTORE);
    SetWindowPos(window, nullptr, 0, 0, 300, 150, SWP_NOZORDER);
    Picture pic = Capture(window);
    CHECK(pic.height > 0 && pic.height < 200);
    CHECK(GradientMisses(pic, pic.width / 2) == 0);
}

static int BackgroundChecks(const std::string& ready, const std::string& done) {
    g.gradientTopColor = RGB(16, 64, 160);
    g.gradientBottomColor = RGB(0, 8, 32);
    g.backgroundHasCaption = 1;
    CreateDrawingObjects();
    WNDCLASSA frameClass = {};
    frameClass.lpfnWndProc = FrameProc;
    frameClass.hInstance = GetModuleHandleA(nullptr);
    frameClass.lpszClassName = "TwFrame";
    RegisterClassA(&frameClass);
    g.frameWindow = CreateWindowExA(0, "TwFrame", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND window = CreateBackgroundWindow(instance);
    CHECK(window != nullptr);
    if (!window) return 1;
    WNDCLASSEXA info = {sizeof info};
    CHECK(GetClassInfoExA(instance, "TarnwickBGWindow", &info));
    CHECK(info.style == (CS_HREDRAW | CS_VREDRAW) && info.hbrBackground == nullptr &&
          info.lpfnWndProc == BackgroundWindowProc && info.hIcon != nullptr);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    CHECK((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) && (style & WS_MINIMIZEBOX) &&
          !(style & WS_MAXIMIZEBOX));
    CHECK_SAME(Text(window), "");
    RECT rect;
    GetWindowRect(window, &rect);
    CHECK(rect.right - rect.left >= GetSystemMetrics(SM_CXSCREEN));

    PictureCases(window, ready, done);
    StackingCases(window);
    BehaviourCases(window);
    LowWindowCases(window);
    DestroyWindow(window);

    // Without a caption bar: a pop-up window.
    g.backgroundHasCaption = 0;
    window = CreateBackgroundWindow(instance);
    style = GetWindowLongA(window, GWL_STYLE);
    CHECK(window && (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION && IsZoomed(window));
    DestroyWindow(window);
    DestroyWindow(static_cast<HWND>(g.frameWindow));
    DestroyDrawingObjects();
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3 || !freopen(argv[2], "w", stdout)) return 100;
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    *strrchr(self, '\\') = 0;
    base = self;

    HeapStart();
    InitInstallerState();
    CHECK(CreateStateLists());
    CHECK(LoadShellFolderApi());
    CHECK(LoadSecurityApi());
    if (ImpersonateSelf(SecurityImpersonation)) {
        HANDLE token;
        if (OpenThreadToken(GetCurrentThread(), TOKEN_ALL_ACCESS, TRUE, &token)) g.threadToken = token;
    }
    g.setupCaption = CopyText("Acme Setup");

    std::string mode = argv[1];
    if (mode == "folder") FolderChecks();
    else if (mode == "background" && argc >= 5) BackgroundChecks(argv[3], argv[4]);
    else CHECK(!"unknown mode");

    printf("%d passed, %d failed\n", checksPassed, checksFailed);
    fflush(stdout);
    return checksFailed;
}
