// twdriver: starts a command line, follows the windows of its process tree
// (the process and everything it starts), answers message boxes from a script
// and prints what it saw as JSON lines on stdout, one object per event.
//
//   twdriver [options] -- PROGRAM [ARGS...]
//   twdriver [options] --cmdline "RAW COMMAND LINE"
//
// Options:
//   --script FILE      actions, one per line ("-" reads them from stdin)
//   --do ACTION        one action (may be repeated; runs after --script)
//   --timeout MS       whole run; on expiry the tree is killed (default 60000)
//   --default LIST     answers for unexpected boxes, first present wins
//                      (default CANCEL,NO,OK)
//   --settle MS        how long a box must be visible before it is read (150)
//   --cwd DIR          working folder of the program
//   --env NAME=VALUE   set a variable for the program (may be repeated)
//   --no-icons         do not capture the screen to tell a box's icon
//
// Actions:
//   box ANSWER                 answer the next message box
//   box-if "SUBSTRING" ANSWER  answer the next box whose caption or text holds
//                              SUBSTRING (other boxes are unexpected)
//   default ANSWER[,ANSWER..]  change the answers for unexpected boxes
//   wait-window ["SUBSTRING" [ID]]
//                              wait for a top-level window (not a message
//                              box) whose caption holds SUBSTRING (and that
//                              has a visible control ID); it becomes the
//                              current window
//   wait-next-window ["SUBSTRING"]
//                              as wait-window, but only a window that has not
//                              been the current window before (the next of a
//                              series of dialogs with one caption)
//   wait-control ID            wait until control ID is visible in the current window
//   wait-enabled ID            wait until control ID is visible and enabled
//   click ID                   press button ID of the current window
//   check ID 0|1               set a check box (by clicking it when it differs)
//   set-text ID "TEXT"         set the text of control ID
//   tree-expand ID "PATH"      select the item of tree view ID whose path is
//                              PATH and press the Right key, as a user expands it
//   tree-check ID "PATH"       click the check box of that item with the mouse
//   dump                       print the current window and all its controls
//                              (a tree view with its items: "items")
//   close                      send WM_CLOSE to the current window
//   sleep MS
//   wait-text ID "SUBSTRING"   wait until control ID is visible and its text
//                              holds SUBSTRING
//   select ID "TEXT"           select the entry TEXT of a combo or list box
//                              and tell its parent (CBN_SELCHANGE, LBN_SELCHANGE)
//   wait-box                   wait until a message box is shown and keep it
//                              open (no default answer) until a box action
//                              answers it; actions between run meanwhile
//   click-at X Y               left click at client coordinates of the current
//                              window (negative: from the right or bottom)
//   key ENTER|ESCAPE|TAB       press a key in the window that has the
//                              keyboard focus in the current window's thread
//   snap FILE                  save the current window as it is on the
//                              screen into FILE (24-bit BMP)
// ID is a control id, or PARENT/ID for a control whose parent is a child
// window with id PARENT (0/1003: control 1003 of a nested dialog, which has
// id 0), where a bare 1003 would find the current window's own first.
// The path of a tree item is the texts of its ancestors and its own joined
// with backslashes (a top-level item whose text is C:\App and its child
// data.txt: C:\App\data.txt).
// ANSWER is OK, CANCEL, ABORT, RETRY, IGNORE, YES, NO, CLOSE, HELP, TRYAGAIN,
// CONTINUE or a number.
//
// Events: start, process, process-exit, window, box, dump, click, check,
// set-text, error, unused, timeout, exit; each carries "t", the milliseconds
// since the driver started. The driver exits with 0 unless it failed itself:
// 2 for bad options or a program that cannot be started, 3 when there is no
// display.

#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- output

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring Wide(const std::string& s) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), &w[0], n);
    return w;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonString(const std::wstring& w) { return JsonString(Utf8(w)); }

// One JSON object built field by field.
class Json {
public:
    Json& Str(const char* key, const std::string& v) { return Raw(key, JsonString(v)); }
    Json& Str(const char* key, const std::wstring& v) { return Raw(key, JsonString(v)); }
    Json& Int(const char* key, long long v) { return Raw(key, std::to_string(v)); }
    Json& Bool(const char* key, bool v) { return Raw(key, v ? "true" : "false"); }
    Json& Raw(const char* key, const std::string& v) {
        if (!body_.empty()) body_ += ',';
        body_ += JsonString(std::string(key));
        body_ += ':';
        body_ += v;
        return *this;
    }
    std::string Text() const { return "{" + body_ + "}"; }

private:
    std::string body_;
};

DWORD g_startTick = GetTickCount();

// Every event carries "t", the milliseconds since the driver started.
void Emit(Json j) {
    j.Int("t", (long long)(GetTickCount() - g_startTick));
    std::string line = j.Text() + "\n";
    fwrite(line.data(), 1, line.size(), stdout);
    fflush(stdout);
}

void EmitError(const std::string& message) {
    Emit(Json().Str("event", "error").Str("message", message));
}

std::string Hex(uintptr_t v) {
    char buf[24];
    snprintf(buf, sizeof buf, "0x%lx", (unsigned long)v);
    return buf;
}

// ---------------------------------------------------------------- answers

const struct { const char* name; int id; } kAnswers[] = {
    {"OK", IDOK}, {"CANCEL", IDCANCEL}, {"ABORT", IDABORT}, {"RETRY", IDRETRY},
    {"IGNORE", IDIGNORE}, {"YES", IDYES}, {"NO", IDNO}, {"CLOSE", 8},
    {"HELP", 9}, {"TRYAGAIN", 10}, {"CONTINUE", 11},
};

int AnswerId(const std::string& name) {
    std::string up;
    for (char c : name) up += char(toupper((unsigned char)c));
    for (const auto& a : kAnswers)
        if (up == a.name) return a.id;
    char* end = nullptr;
    long v = strtol(name.c_str(), &end, 0);
    if (!name.empty() && end && *end == 0 && v > 0) return int(v);
    return 0;
}

std::string AnswerName(int id) {
    for (const auto& a : kAnswers)
        if (a.id == id) return a.name;
    return std::to_string(id);
}

std::vector<int> ParseAnswerList(const std::string& list) {
    std::vector<int> ids;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        int id = AnswerId(list.substr(start, comma - start));
        if (id) ids.push_back(id);
        start = comma + 1;
    }
    return ids;
}

// ---------------------------------------------------------------- windows

std::wstring ClassOf(HWND h) {
    wchar_t buf[256];
    int n = GetClassNameW(h, buf, 256);
    return std::wstring(buf, n > 0 ? size_t(n) : 0);
}

// Text of a window of another process. WM_GETTEXT is marshalled across
// processes; the time limit keeps a hung program from hanging the driver.
std::wstring TextOf(HWND h) {
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &len)) {
        wchar_t buf[1024];
        int n = InternalGetWindowText(h, buf, 1024);
        return std::wstring(buf, n > 0 ? size_t(n) : 0);
    }
    std::vector<wchar_t> buf(len + 2, 0);
    DWORD_PTR got = 0;
    SendMessageTimeoutW(h, WM_GETTEXT, WPARAM(buf.size()), LPARAM(buf.data()), SMTO_ABORTIFHUNG,
                        2000, &got);
    return std::wstring(buf.data());
}

BOOL CALLBACK CollectWindow(HWND h, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
    return TRUE;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> out;
    EnumChildWindows(parent, CollectWindow, LPARAM(&out));
    return out;
}

// id, or -1 for any; parent: the id of the control's parent below top, or
// -1 for any parent.
HWND FindControl(HWND top, int id, int parent = -1) {
    HWND found = nullptr;
    for (HWND h : Descendants(top)) {
        if (GetDlgCtrlID(h) != id) continue;
        if (parent >= 0 && (GetParent(h) == top || GetDlgCtrlID(GetParent(h)) != parent)) continue;
        if (IsWindowVisible(h)) return h;  // prefer the one the user can see
        if (!found) found = h;
    }
    return found;
}

// A message box is a dialog whose text is a static control with id 0xFFFF
// and whose other children are its icon and its buttons IDOK..IDCONTINUE.
// Id 0xFFFF alone is not enough: it is also the id of every unnamed label
// of a dialog template.
bool IsMessageBox(HWND h) {
    if (ClassOf(h) != L"#32770") return false;
    HWND text = GetDlgItem(h, 0xFFFF);
    if (!text || _wcsicmp(ClassOf(text).c_str(), L"Static") != 0) return false;
    int buttons = 0;
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        std::wstring cls = ClassOf(c);
        if (_wcsicmp(cls.c_str(), L"Static") == 0) continue;
        int id = GetDlgCtrlID(c);
        if (_wcsicmp(cls.c_str(), L"Button") != 0 || id < IDOK || id > 11) return false;
        ++buttons;
    }
    return buttons > 0;
}

// The id of a control of the script: "1003", or "0/1003" (PARENT/ID).
int RefId(const std::string& ref) {
    size_t slash = ref.find('/');
    return int(strtol(ref.c_str() + (slash == std::string::npos ? 0 : slash + 1), nullptr, 0));
}

HWND FindControl(HWND top, const std::string& ref) {
    bool nested = ref.find('/') != std::string::npos;
    return FindControl(top, RefId(ref), nested ? int(strtol(ref.c_str(), nullptr, 0)) : -1);
}

bool IsCheckable(HWND h) {
    if (_wcsicmp(ClassOf(h).c_str(), L"Button") != 0) return false;
    LONG type = GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// ---------------------------------------------------------------- icons

// A message box's icon lives in another process, so its handle cannot be
// read here. Instead the pixels of the icon control are taken from the
// screen and compared with the system icons drawn by this process.
struct Pixels {
    int w = 0, h = 0;
    std::vector<DWORD> px;
};

Pixels Capture(const RECT& r) {
    Pixels p;
    p.w = r.right - r.left;
    p.h = r.bottom - r.top;
    if (p.w <= 0 || p.h <= 0 || p.w > 256 || p.h > 256) return Pixels();
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = p.w;
    bi.bmiHeader.biHeight = -p.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, p.w, p.h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    p.px.assign(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + p.w * p.h);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return p;
}

Pixels Render(HICON icon, int w, int h, COLORREF background) {
    Pixels p;
    p.w = w;
    p.h = h;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all = {0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(mem, &all, brush);
    DeleteObject(brush);
    DrawIconEx(mem, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
    GdiFlush();
    p.px.assign(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + w * h);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return p;
}

bool Near(DWORD a, DWORD b) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -24 || d > 24) return false;
    }
    return true;
}

std::string IconOf(HWND box, bool capture) {
    HWND iconControl = nullptr;
    for (HWND h : Descendants(box)) {
        if (_wcsicmp(ClassOf(h).c_str(), L"Static") == 0 &&
            (GetWindowLongW(h, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            iconControl = h;
            break;
        }
    }
    if (!iconControl || !IsWindowVisible(iconControl)) return "none";
    DWORD_PTR handle = 0;
    if (SendMessageTimeoutW(iconControl, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &handle) &&
        handle == 0)
        return "none";
    if (!capture) return "unknown";

    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(60);
    RECT r;
    GetWindowRect(iconControl, &r);
    Pixels shot = Capture(r);
    if (shot.px.empty()) return "unknown";

    const struct { const char* name; LPCWSTR id; } kIcons[] = {
        {"error", IDI_HAND}, {"question", IDI_QUESTION},
        {"warning", IDI_EXCLAMATION}, {"information", IDI_ASTERISK},
    };
    std::string best = "unknown";
    double bestScore = 0.9;  // below this nothing is claimed
    for (const auto& icon : kIcons) {
        HICON h = LoadIconW(nullptr, icon.id);
        if (!h) continue;
        Pixels black = Render(h, shot.w, shot.h, RGB(0, 0, 0));
        Pixels white = Render(h, shot.w, shot.h, RGB(255, 255, 255));
        int opaque = 0, same = 0;
        for (size_t i = 0; i < shot.px.size(); ++i) {
            if ((black.px[i] & 0xFFFFFF) != (white.px[i] & 0xFFFFFF)) continue;  // see-through
            ++opaque;
            if (Near(black.px[i], shot.px[i])) ++same;
        }
        if (opaque < 16) continue;
        double score = double(same) / opaque;
        if (score > bestScore) {
            bestScore = score;
            best = icon.name;
        }
    }
    return best;
}

// A window as it is on the screen, saved as a 24-bit BMP.
bool SaveWindowPicture(HWND h, const std::wstring& path) {
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    RECT r;
    if (!GetWindowRect(h, &r)) return false;
    int w = r.right - r.left, ht = r.bottom - r.top;
    if (w <= 0 || ht <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = ht;   // bottom-up, as a BMP file stores it
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, ht, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    DWORD stride = (DWORD(w) * 3 + 3) & ~3u, size = stride * DWORD(ht);
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + size;
    bool ok = false;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD n;
        ok = WriteFile(f, &fh, sizeof fh, &n, nullptr) && WriteFile(f, &bi.bmiHeader, sizeof bi.bmiHeader, &n, nullptr) &&
             WriteFile(f, bits, size, &n, nullptr);
        CloseHandle(f);
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

// ---------------------------------------------------------------- tree views

// A tree view of another process. Its items are read through a block of
// that process's memory, as the messages carry pointers.
struct TreeItem {
    HTREEITEM handle;
    int depth;
    std::wstring text, path;
    int checked;      // state image 1 -> 0, 2 -> 1; -1 without one
    bool expanded;
};

class RemoteTree {
public:
    explicit RemoteTree(HWND tree) : tree_(tree) {
        DWORD pid = 0;
        GetWindowThreadProcessId(tree, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_) memory_ = static_cast<char*>(VirtualAllocEx(process_, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE));
    }
    ~RemoteTree() {
        if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    bool ok() const { return memory_ != nullptr; }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(tree_, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
        return LRESULT(result);
    }

    std::wstring Text(HTREEITEM item) {
        TVITEMW data = {};
        data.mask = TVIF_TEXT;
        data.hItem = item;
        data.pszText = reinterpret_cast<wchar_t*>(memory_ + kTextOffset);
        data.cchTextMax = (kSize - kTextOffset) / sizeof(wchar_t) - 1;
        Put(&data, sizeof data);
        Send(TVM_GETITEMW, 0, LPARAM(memory_));
        std::vector<wchar_t> text(data.cchTextMax + 1, 0);
        ReadProcessMemory(process_, memory_ + kTextOffset, text.data(), data.cchTextMax * sizeof(wchar_t), nullptr);
        return text.data();
    }

    // The item's text rectangle in the tree's client coordinates.
    bool TextRect(HTREEITEM item, RECT* rect) {
        *reinterpret_cast<HTREEITEM*>(rect) = item;
        Put(rect, sizeof *rect);
        if (!Send(TVM_GETITEMRECT, TRUE, LPARAM(memory_))) return false;
        return ReadProcessMemory(process_, memory_, rect, sizeof *rect, nullptr) != 0;
    }

    UINT HitTest(POINT point, HTREEITEM* item) {
        TVHITTESTINFO hit = {};
        hit.pt = point;
        Put(&hit, sizeof hit);
        Send(TVM_HITTEST, 0, LPARAM(memory_));
        ReadProcessMemory(process_, memory_, &hit, sizeof hit, nullptr);
        *item = hit.hItem;
        return hit.flags;
    }

    std::vector<TreeItem> Items() {
        std::vector<TreeItem> items;
        Walk(HTREEITEM(Send(TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, L"", &items);
        return items;
    }

    bool Find(const std::wstring& path, TreeItem* found) {
        for (const TreeItem& item : Items())
            if (_wcsicmp(item.path.c_str(), path.c_str()) == 0) {
                *found = item;
                return true;
            }
        return false;
    }

private:
    static constexpr size_t kSize = 65536, kTextOffset = 256;
    HWND tree_;
    HANDLE process_ = nullptr;
    char* memory_ = nullptr;

    void Put(const void* data, size_t size) { WriteProcessMemory(process_, memory_, data, size, nullptr); }

    void Walk(HTREEITEM item, int depth, const std::wstring& parent, std::vector<TreeItem>* items) {
        for (; item && items->size() < 2000; item = HTREEITEM(Send(TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)))) {
            TreeItem entry;
            entry.handle = item;
            entry.depth = depth;
            entry.text = Text(item);
            entry.path = parent.empty() ? entry.text : parent + L"\\" + entry.text;
            UINT state = UINT(Send(TVM_GETITEMSTATE, WPARAM(item), TVIS_STATEIMAGEMASK | TVIS_EXPANDED));
            entry.checked = int((state & TVIS_STATEIMAGEMASK) >> 12) - 1;
            entry.expanded = (state & TVIS_EXPANDED) != 0;
            items->push_back(entry);
            Walk(HTREEITEM(Send(TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(item))), depth + 1, entry.path, items);
        }
    }
};

bool IsTreeView(HWND h) { return _wcsicmp(ClassOf(h).c_str(), WC_TREEVIEWW) == 0; }

std::string TreeItemsJson(HWND tree) {
    RemoteTree remote(tree);
    std::string out = "[";
    if (remote.ok()) {
        bool first = true;
        for (const TreeItem& item : remote.Items()) {
            if (!first) out += ',';
            first = false;
            out += Json().Str("path", item.path).Str("text", item.text).Int("depth", item.depth)
                       .Int("checked", item.checked).Bool("expanded", item.expanded).Text();
        }
    }
    return out + "]";
}

// Clicks an item's check box as a user does: the pointer is moved there
// and the left button pressed and released.
bool ClickTreeCheckBox(HWND tree, HTREEITEM item) {
    RemoteTree remote(tree);
    RECT text;
    if (!remote.ok() || !remote.TextRect(item, &text)) return false;
    POINT point = {0, (text.top + text.bottom) / 2};
    int left = -1, right = -1;
    for (int x = text.left; x >= 0; --x) {
        point.x = x;
        HTREEITEM hit = nullptr;
        bool onBox = (remote.HitTest(point, &hit) & TVHT_ONITEMSTATEICON) && hit == item;
        if (onBox && right < 0) right = x;
        if (onBox) left = x;
        if (!onBox && right >= 0) break;
    }
    if (right < 0) return false;
    point.x = (left + right) / 2;
    ClientToScreen(tree, &point);
    SetCursorPos(point.x, point.y);
    Sleep(50);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return SendInput(2, input, sizeof(INPUT)) == 2;
}

// ---------------------------------------------------------------- script

struct Action {
    std::string verb;
    std::vector<std::string> args;
    std::string line;
};

bool SplitWords(const std::string& line, std::vector<std::string>* words) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    w += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    w += c;
                }
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
        }
        words->push_back(w);
    }
    return true;
}

bool ParseAction(const std::string& raw, Action* out, std::string* error) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    std::vector<std::string> words;
    if (!SplitWords(line, &words)) {
        *error = "unclosed quote";
        return false;
    }
    if (words.empty() || words[0][0] == '#') {
        out->verb.clear();
        return true;
    }
    out->verb = words[0];
    out->args.assign(words.begin() + 1, words.end());
    out->line = line;
    static const struct { const char* verb; size_t minArgs, maxArgs; } kVerbs[] = {
        {"box", 1, 1}, {"box-if", 2, 2}, {"default", 1, 1}, {"wait-window", 0, 2},
        {"wait-control", 1, 1}, {"wait-enabled", 1, 1}, {"click", 1, 1}, {"check", 2, 2},
        {"set-text", 2, 2}, {"dump", 0, 0}, {"close", 0, 0}, {"sleep", 1, 1},
        {"wait-text", 2, 2}, {"select", 2, 2}, {"wait-box", 0, 0}, {"click-at", 2, 2},
        {"snap", 1, 1}, {"key", 1, 1},
        {"wait-next-window", 0, 1}, {"tree-expand", 2, 2}, {"tree-check", 2, 2},
    };
    for (const auto& v : kVerbs) {
        if (out->verb != v.verb) continue;
        if (out->args.size() < v.minArgs || out->args.size() > v.maxArgs) {
            *error = "wrong number of arguments: " + line;
            return false;
        }
        if ((out->verb == "box" && !AnswerId(out->args[0])) ||
            (out->verb == "box-if" && !AnswerId(out->args[1]))) {
            *error = "unknown answer: " + line;
            return false;
        }
        return true;
    }
    *error = "unknown action: " + line;
    return false;
}

// ---------------------------------------------------------------- driver

struct Tracked {
    HANDLE handle = nullptr;
    bool exited = false;
    DWORD code = 0;
};

class Driver {
public:
    std::vector<Action> script;
    std::vector<int> defaults = {IDCANCEL, IDNO, IDOK};
    DWORD timeoutMs = 60000;
    DWORD settleMs = 150;
    bool captureIcons = true;

    int Run(std::wstring commandLine, const std::wstring& cwd);

private:
    HANDLE job_ = nullptr;
    HANDLE port_ = nullptr;
    DWORD rootPid_ = 0;
    std::map<DWORD, Tracked> procs_;
    std::map<HWND, DWORD> firstSeen_;     // visible windows of the tree, when first seen
    std::set<HWND> handled_;              // boxes answered, windows reported
    std::set<HWND> wasCurrent_;           // windows that have been the current one
    HWND current_ = nullptr;              // the current window of the script
    HWND lastWindow_ = nullptr;           // the newest top-level window that is not a box
    size_t cursor_ = 0;                   // next script action
    DWORD actionStart_ = 0;
    bool waitingReported_ = false;
    bool holdBox_ = false;                // wait-box saw a box: leave it open

    void Track(DWORD pid);
    void PollProcesses();
    bool AllExited();
    void ScanWindows(DWORD now);
    void Answer(HWND box, DWORD pid);
    void Step(DWORD now);
    HWND Current();
    void Dump(HWND top);
    bool BoxShown();
};

void Driver::Track(DWORD pid) {
    if (!pid || procs_.count(pid)) return;
    Tracked t;
    t.handle = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (!t.handle)
        t.handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
    std::wstring image;
    if (t.handle) {
        wchar_t buf[MAX_PATH * 2];
        DWORD len = MAX_PATH * 2;
        if (QueryFullProcessImageNameW(t.handle, 0, buf, &len)) image.assign(buf, len);
    }
    // The snapshot knows the parent, and the name of a process too young
    // (or too old) to tell its image.
    long long parent = -1;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32W pe = {};
        pe.dwSize = sizeof pe;
        for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
            if (pe.th32ProcessID != pid) continue;
            parent = pe.th32ParentProcessID;
            if (image.empty()) image = pe.szExeFile;
            break;
        }
        CloseHandle(snap);
    }
    procs_[pid] = t;
    Emit(Json().Str("event", "process").Int("pid", pid).Int("parent", parent).Str("image", image));
}

void Driver::PollProcesses() {
    // The job's completion port names every process as it starts, even one
    // that lives for a moment only.
    DWORD message;
    ULONG_PTR key;
    LPOVERLAPPED ov;
    while (port_ && GetQueuedCompletionStatus(port_, &message, &key, &ov, 0)) {
        if (message == JOB_OBJECT_MSG_NEW_PROCESS) Track(DWORD(uintptr_t(ov)));
    }
    // The id list covers a port that lost a message.
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST head;
        ULONG_PTR more[255];
    } list = {};
    list.head.NumberOfAssignedProcesses = 256;
    if (QueryInformationJobObject(job_, JobObjectBasicProcessIdList, &list, sizeof list, nullptr)) {
        for (DWORD i = 0; i < list.head.NumberOfProcessIdsInList && i < 256; ++i)
            Track(DWORD(list.head.ProcessIdList[i]));
    }
    for (auto& [pid, t] : procs_) {
        if (t.exited || !t.handle) continue;
        if (WaitForSingleObject(t.handle, 0) == WAIT_OBJECT_0) {
            t.exited = true;
            GetExitCodeProcess(t.handle, &t.code);
            Emit(Json().Str("event", "process-exit").Int("pid", pid).Int("code", t.code));
        }
    }
}

bool Driver::AllExited() {
    for (auto& [pid, t] : procs_)
        if (!t.exited && t.handle) return false;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION acc = {};
    if (QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &acc, sizeof acc, nullptr))
        return acc.ActiveProcesses == 0;
    return true;
}

void Driver::ScanWindows(DWORD now) {
    std::vector<HWND> tops;
    EnumWindows(CollectWindow, LPARAM(&tops));
    std::set<HWND> alive;
    for (HWND h : tops) {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        auto it = procs_.find(pid);
        if (it == procs_.end() || it->second.exited || !IsWindowVisible(h)) continue;
        alive.insert(h);
        if (!firstSeen_.count(h)) firstSeen_[h] = now;
        if (handled_.count(h)) continue;
        if (IsMessageBox(h)) {
            bool boxAction = cursor_ < script.size() &&
                             (script[cursor_].verb == "box" || script[cursor_].verb == "box-if");
            bool waitBox = cursor_ < script.size() && script[cursor_].verb == "wait-box";
            if ((holdBox_ || waitBox) && !boxAction) continue;
            if (now - firstSeen_[h] >= settleMs) {
                handled_.insert(h);
                Answer(h, pid);
            }
        } else {
            handled_.insert(h);
            lastWindow_ = h;
            Emit(Json().Str("event", "window").Str("hwnd", Hex(uintptr_t(h))).Int("pid", pid)
                     .Str("class", ClassOf(h)).Str("caption", TextOf(h)));
        }
    }
    // Forget windows that are gone: their handles may come back for new ones.
    for (auto it = firstSeen_.begin(); it != firstSeen_.end();) {
        if (alive.count(it->first) || (IsWindow(it->first) && IsWindowVisible(it->first))) {
            ++it;
        } else {
            handled_.erase(it->first);
            it = firstSeen_.erase(it);
        }
    }
    if (current_ && !IsWindow(current_)) current_ = nullptr;
    if (lastWindow_ && !IsWindow(lastWindow_)) lastWindow_ = nullptr;
}

void Driver::Answer(HWND box, DWORD pid) {
    std::wstring caption = TextOf(box);
    std::wstring text = TextOf(GetDlgItem(box, 0xFFFF));

    struct Button { int id; HWND h; int x; std::wstring text; };
    std::vector<Button> buttons;
    for (HWND h : Descendants(box)) {
        int id = GetDlgCtrlID(h);
        if (id < IDOK || id > 11 || !IsWindowVisible(h)) continue;
        if (_wcsicmp(ClassOf(h).c_str(), L"Button") != 0) continue;
        RECT r;
        GetWindowRect(h, &r);
        buttons.push_back({id, h, r.left, TextOf(h)});
    }
    for (size_t i = 1; i < buttons.size(); ++i)
        for (size_t j = i; j > 0 && buttons[j].x < buttons[j - 1].x; --j) std::swap(buttons[j], buttons[j - 1]);
    auto has = [&](int id) {
        for (auto& b : buttons)
            if (b.id == id) return true;
        return false;
    };

    std::string icon = IconOf(box, captureIcons);

    // Scripted answer?
    int answer = 0;
    bool scripted = false;
    bool missing = false;
    if (cursor_ < script.size()) {
        const Action& a = script[cursor_];
        bool match = false;
        if (a.verb == "box") {
            match = true;
            answer = AnswerId(a.args[0]);
        } else if (a.verb == "box-if") {
            std::wstring needle = Wide(a.args[0]);
            match = caption.find(needle) != std::wstring::npos || text.find(needle) != std::wstring::npos;
            if (match) answer = AnswerId(a.args[1]);
        }
        if (match) {
            scripted = true;
            holdBox_ = false;
            ++cursor_;
            actionStart_ = GetTickCount();
            waitingReported_ = false;
            if (!has(answer)) missing = true;
        }
    }
    if (!scripted || missing) {
        int wanted = answer;
        answer = 0;
        for (int id : defaults)
            if (has(id)) { answer = id; break; }
        if (!answer && !buttons.empty()) answer = buttons.front().id;
        if (!answer) answer = IDCANCEL;
        if (missing) EmitError("box has no " + AnswerName(wanted) + " button; answered " + AnswerName(answer));
    }

    std::string names = "[", texts = "[";
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i) { names += ','; texts += ','; }
        names += JsonString(AnswerName(buttons[i].id));
        texts += JsonString(buttons[i].text);
    }
    names += ']';
    texts += ']';
    Emit(Json().Str("event", "box").Int("pid", pid).Str("caption", caption).Str("text", text)
             .Raw("buttons", names).Raw("button_texts", texts).Str("icon", icon)
             .Str("answer", AnswerName(answer)).Bool("scripted", scripted && !missing));

    HWND button = nullptr;
    for (auto& b : buttons)
        if (b.id == answer) button = b.h;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), LPARAM(button));
}

bool Driver::BoxShown() {
    for (auto& [h, seen] : firstSeen_)
        if (IsWindowVisible(h) && IsMessageBox(h)) return true;
    return false;
}

HWND Driver::Current() {
    if (current_ && IsWindow(current_)) return current_;
    return lastWindow_;
}

void Driver::Dump(HWND top) {
    std::string controls = "[";
    bool first = true;
    for (HWND h : Descendants(top)) {
        Json c;
        c.Int("id", GetDlgCtrlID(h)).Str("class", ClassOf(h)).Str("text", TextOf(h))
            .Bool("visible", IsWindowVisible(h) != 0).Bool("enabled", IsWindowEnabled(h) != 0)
            .Str("style", Hex(DWORD(GetWindowLongW(h, GWL_STYLE))));
        HWND parent = GetParent(h);
        c.Int("parent", parent == top ? 0 : GetDlgCtrlID(parent));
        int depth = 1;
        for (HWND p = parent; p && p != top; p = GetParent(p)) ++depth;
        c.Int("depth", depth);
        RECT r;
        GetWindowRect(h, &r);
        c.Raw("rect", "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                          std::to_string(r.right) + "," + std::to_string(r.bottom) + "]");
        if (IsTreeView(h)) c.Raw("items", TreeItemsJson(h));
        if (IsCheckable(h)) {
            DWORD_PTR state = 0;
            SendMessageTimeoutW(h, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
            c.Int("checked", (long long)state);
        }
        std::wstring cls = ClassOf(h);
        bool list = _wcsicmp(cls.c_str(), L"ListBox") == 0, combo = _wcsicmp(cls.c_str(), L"ComboBox") == 0;
        if (list || combo) {
            // The entries and the selection of a list or combo box.
            UINT count = list ? LB_GETCOUNT : CB_GETCOUNT, length = list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN,
                 get = list ? LB_GETTEXT : CB_GETLBTEXT, current = list ? LB_GETCURSEL : CB_GETCURSEL;
            DWORD_PTR n = 0, selected = 0;
            SendMessageTimeoutW(h, count, 0, 0, SMTO_ABORTIFHUNG, 2000, &n);
            std::string items = "[";
            for (int i = 0; i < int(n) && i < 1000; ++i) {
                DWORD_PTR len = 0;
                SendMessageTimeoutW(h, length, i, 0, SMTO_ABORTIFHUNG, 2000, &len);
                std::vector<wchar_t> buf(size_t(len) + 2, 0);
                DWORD_PTR got = 0;
                SendMessageTimeoutW(h, get, i, LPARAM(buf.data()), SMTO_ABORTIFHUNG, 2000, &got);
                if (i) items += ',';
                items += JsonString(std::wstring(buf.data()));
            }
            c.Raw("items", items + "]");
            SendMessageTimeoutW(h, current, 0, 0, SMTO_ABORTIFHUNG, 2000, &selected);
            c.Int("selected", (long long)(int)selected);
        }
        if (_wcsicmp(cls.c_str(), L"msctls_progress32") == 0) {
            DWORD_PTR pos = 0;
            SendMessageTimeoutW(h, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 2000, &pos);
            c.Int("pos", (long long)pos);
        }
        if (!first) controls += ',';
        first = false;
        controls += c.Text();
    }
    controls += ']';
    DWORD pid = 0;
    GetWindowThreadProcessId(top, &pid);
    Emit(Json().Str("event", "dump").Str("hwnd", Hex(uintptr_t(top))).Int("pid", pid)
             .Str("class", ClassOf(top)).Str("caption", TextOf(top))
             .Str("style", Hex(DWORD(GetWindowLongW(top, GWL_STYLE)))).Raw("controls", controls));
}

// Runs the current action when it does not wait for a box. An action that
// waits returns without moving on.
void Driver::Step(DWORD now) {
    while (cursor_ < script.size()) {
        const Action& a = script[cursor_];
        const std::string& v = a.verb;
        auto next = [&] {
            ++cursor_;
            actionStart_ = now;
            waitingReported_ = false;
        };
        if (v == "box" || v == "box-if") return;  // answered by ScanWindows
        if (v == "default") {
            defaults = ParseAnswerList(a.args[0]);
            next();
        } else if (v == "sleep") {
            if (now - actionStart_ < DWORD(atoi(a.args[0].c_str()))) return;
            next();
        } else if (v == "wait-box") {
            if (!BoxShown()) return;
            holdBox_ = true;
            next();
        } else if (v == "wait-window" || v == "wait-next-window") {
            HWND match = nullptr;
            for (auto& [h, seen] : firstSeen_) {
                if (!IsWindowVisible(h) || IsMessageBox(h)) continue;
                if (v == "wait-next-window" && wasCurrent_.count(h)) continue;
                if (a.args.size() > 1) {
                    HWND control = FindControl(h, a.args[1]);
                    if (!control || !IsWindowVisible(control)) continue;
                }
                if (a.args.empty() || TextOf(h).find(Wide(a.args[0])) != std::wstring::npos) match = h;
            }
            if (!match) return;
            current_ = match;
            wasCurrent_.insert(match);
            next();
        } else {
            HWND top = Current();
            if (v == "dump") {
                if (top) Dump(top);
                else EmitError("dump: no window");
                next();
                continue;
            }
            if (v == "close") {
                if (top) PostMessageW(top, WM_CLOSE, 0, 0);
                else EmitError("close: no window");
                next();
                continue;
            }
            if (v == "snap") {
                bool saved = top && SaveWindowPicture(top, Wide(a.args[0]));
                if (!saved) EmitError("snap: no picture of the window saved to " + a.args[0]);
                Emit(Json().Str("event", "snap").Str("file", a.args[0]).Bool("saved", saved));
                next();
                continue;
            }
            if (v == "key") {
                static const struct { const char* name; WPARAM vk; } kKeys[] = {
                    {"ENTER", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"TAB", VK_TAB}};
                WPARAM vk = 0;
                for (const auto& k : kKeys)
                    if (a.args[0] == k.name) vk = k.vk;
                GUITHREADINFO info = {};
                info.cbSize = sizeof info;
                HWND target = top;
                if (top && GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info) && info.hwndFocus)
                    target = info.hwndFocus;
                if (!vk || !target) {
                    EmitError("key: cannot press " + a.args[0]);
                } else {
                    // Posted like real input, so that the program's dialog
                    // handling sees it in its message loop.
                    UINT scan = MapVirtualKeyW(UINT(vk), 0);
                    PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
                    PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
                }
                Emit(Json().Str("event", "key").Str("key", a.args[0]));
                next();
                continue;
            }
            if (v == "click-at") {
                RECT client = {};
                if (top) GetClientRect(top, &client);
                int x = atoi(a.args[0].c_str()), y = atoi(a.args[1].c_str());
                if (x < 0) x += client.right;
                if (y < 0) y += client.bottom;
                if (top) {
                    LPARAM at = MAKELPARAM(x, y);
                    PostMessageW(top, WM_MOUSEMOVE, 0, at);
                    PostMessageW(top, WM_LBUTTONDOWN, MK_LBUTTON, at);
                    PostMessageW(top, WM_LBUTTONUP, 0, at);
                } else {
                    EmitError("click-at: no window");
                }
                Emit(Json().Str("event", "click-at").Int("x", x).Int("y", y));
                next();
                continue;
            }
            int id = RefId(a.args[0]);
            HWND control = top ? FindControl(top, a.args[0]) : nullptr;
            bool usable = control && IsWindowVisible(control);
            if (v == "wait-control" || v == "wait-enabled") {
                if (!usable || (v == "wait-enabled" && !IsWindowEnabled(control))) return;
                next();
                continue;
            }
            if (v == "wait-text") {
                if (!usable || TextOf(control).find(Wide(a.args[1])) == std::wstring::npos) return;
                next();
                continue;
            }
            if (!control) {
                EmitError(a.verb + ": no control " + a.args[0]);
                next();
                continue;
            }
            if (v == "tree-expand" || v == "tree-check") {
                std::wstring path = Wide(a.args[1]);
                RemoteTree remote(control);
                TreeItem item;
                if (!IsTreeView(control) || !remote.ok() || !remote.Find(path, &item)) {
                    EmitError(a.verb + ": no item " + a.args[1] + " in control " + a.args[0]);
                } else if (v == "tree-expand") {
                    remote.Send(TVM_SELECTITEM, TVGN_CARET, LPARAM(item.handle));
                    PostMessageW(control, WM_KEYDOWN, VK_RIGHT, 1);
                    PostMessageW(control, WM_KEYUP, VK_RIGHT, 0xC0000001);
                } else if (!ClickTreeCheckBox(control, item.handle)) {
                    EmitError("tree-check: cannot click the check box of " + a.args[1]);
                }
                Emit(Json().Str("event", v).Int("id", id).Str("path", path));
            } else if (v == "click") {
                if (!IsWindowEnabled(control)) EmitError("click: control " + a.args[0] + " is disabled");
                std::wstring text = TextOf(control);
                // Posted, not sent: a click that opens a modal loop must not block the driver.
                PostMessageW(control, BM_CLICK, 0, 0);
                Emit(Json().Str("event", "click").Int("id", id).Str("text", text));
            } else if (v == "check") {
                DWORD_PTR state = 0;
                SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
                int want = atoi(a.args[1].c_str());
                if (int(state) != want) {
                    PostMessageW(control, BM_CLICK, 0, 0);
                    // The click is posted, and a sent query would overtake it:
                    // wait until the box shows the state asked for.
                    DWORD_PTR now2 = state;
                    for (int i = 0; i < 100 && int(now2) != want; ++i) {
                        Sleep(20);
                        if (!SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &now2)) break;
                    }
                    if (int(now2) != want) EmitError("check: control " + a.args[0] + " did not change");
                }
                Emit(Json().Str("event", "check").Int("id", id).Int("was", (long long)state).Int("want", want));
            } else if (v == "select") {
                bool list = _wcsicmp(ClassOf(control).c_str(), L"ListBox") == 0;
                std::wstring text = Wide(a.args[1]);
                DWORD_PTR index = DWORD_PTR(-1), r = 0;
                SendMessageTimeoutW(control, list ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT, WPARAM(-1),
                                    LPARAM(text.c_str()), SMTO_ABORTIFHUNG, 2000, &index);
                if (int(index) < 0) {
                    EmitError("select: no entry \"" + a.args[1] + "\" in control " + a.args[0]);
                } else {
                    SendMessageTimeoutW(control, list ? LB_SETCURSEL : CB_SETCURSEL, index, 0, SMTO_ABORTIFHUNG,
                                        2000, &r);
                    PostMessageW(GetParent(control), WM_COMMAND,
                                 MAKEWPARAM(GetDlgCtrlID(control), list ? LBN_SELCHANGE : CBN_SELCHANGE),
                                 LPARAM(control));
                }
                Emit(Json().Str("event", "select").Int("id", id).Str("text", text).Int("index", (int)index));
            } else if (v == "set-text") {
                std::wstring text = Wide(a.args[1]);
                DWORD_PTR r = 0;
                SendMessageTimeoutW(control, WM_SETTEXT, 0, LPARAM(text.c_str()), SMTO_ABORTIFHUNG, 2000, &r);
                Emit(Json().Str("event", "set-text").Int("id", id).Str("text", text));
            }
            next();
        }
    }
}

int Driver::Run(std::wstring commandLine, const std::wstring& cwd) {
    // The desktop window (and under Wine the desktop process) must belong to
    // the driver, not to the job.
    GetDesktopWindow();
    // Without a display Wine creates no windows and a message box returns at
    // once: a run would look clean when it is not.
    HWND probe = CreateWindowExW(0, L"STATIC", L"twdriver", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    if (!probe) {
        EmitError("no display: windows cannot be created");
        return 3;
    }
    DestroyWindow(probe);

    job_ = CreateJobObjectW(nullptr, nullptr);
    if (job_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        port_ = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
        if (port_) {
            JOBOBJECT_ASSOCIATE_COMPLETION_PORT assoc = {job_, port_};
            if (!SetInformationJobObject(job_, JobObjectAssociateCompletionPortInformation, &assoc, sizeof assoc)) {
                CloseHandle(port_);
                port_ = nullptr;
            }
        }
    }

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<wchar_t> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back(0);
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        cwd.empty() ? nullptr : cwd.c_str(), &si, &pi)) {
        Emit(Json().Str("event", "error").Str("message", "cannot start the program")
                 .Int("win32_error", GetLastError()).Str("command", commandLine));
        return 2;
    }
    if (!job_ || !AssignProcessToJobObject(job_, pi.hProcess))
        EmitError("the process tree is not tracked: no job object");
    rootPid_ = pi.dwProcessId;
    Emit(Json().Str("event", "start").Int("pid", pi.dwProcessId).Str("command", commandLine));
    Track(pi.dwProcessId);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);

    DWORD start = GetTickCount();
    actionStart_ = start;
    bool timedOut = false;
    for (;;) {
        DWORD now = GetTickCount();
        PollProcesses();
        ScanWindows(now);
        Step(now);
        if (AllExited()) break;
        if (now - start >= timeoutMs) {
            timedOut = true;
            break;
        }
        Sleep(25);
    }

    if (timedOut) {
        Emit(Json().Str("event", "timeout").Int("ms", timeoutMs));
        if (job_) TerminateJobObject(job_, 0xDEAD);
        for (auto& [pid, t] : procs_)
            if (!t.exited && t.handle) TerminateProcess(t.handle, 0xDEAD);
    }
    for (size_t i = cursor_; i < script.size(); ++i)
        Emit(Json().Str("event", "unused").Str("action", script[i].line));
    if (!timedOut) {
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        Emit(Json().Str("event", "exit").Int("code", code));
    }
    CloseHandle(pi.hProcess);
    return 0;
}

// ---------------------------------------------------------------- options

std::wstring QuoteArg(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
        } else if (c == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
            out += c;
            backslashes = 0;
        } else {
            out.append(backslashes, L'\\');
            out += c;
            backslashes = 0;
        }
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

bool LoadScript(const std::wstring& path, std::vector<std::string>* lines) {
    std::string data;
    if (path == L"-") {
        HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        char buf[4096];
        DWORD got;
        while (ReadFile(in, buf, sizeof buf, &got, nullptr) && got) data.append(buf, got);
    } else {
        HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return false;
        char buf[4096];
        DWORD got;
        while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) data.append(buf, got);
        CloseHandle(f);
    }
    if (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    size_t start = 0;
    while (start < data.size()) {
        size_t nl = data.find('\n', start);
        if (nl == std::string::npos) nl = data.size();
        lines->push_back(data.substr(start, nl - start));
        start = nl + 1;
    }
    return true;
}

int Usage(const char* why) {
    Emit(Json().Str("event", "error").Str("message", std::string("usage: ") + why));
    return 2;
}

}  // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    Driver d;
    std::wstring command, cwd;
    std::vector<std::string> lines;
    std::vector<std::string> extra;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        auto value = [&]() -> std::wstring { return i + 1 < argc ? argv[++i] : L""; };
        if (a == L"--") {
            for (++i; i < argc; ++i) {
                if (!command.empty()) command += L' ';
                command += QuoteArg(argv[i]);
            }
        } else if (a == L"--cmdline") {
            command = value();
        } else if (a == L"--script") {
            std::wstring path = value();
            if (!LoadScript(path, &lines)) return Usage("cannot read the script");
        } else if (a == L"--do") {
            extra.push_back(Utf8(value()));
        } else if (a == L"--timeout") {
            d.timeoutMs = DWORD(_wtoi(value().c_str()));
        } else if (a == L"--settle") {
            d.settleMs = DWORD(_wtoi(value().c_str()));
        } else if (a == L"--default") {
            d.defaults = ParseAnswerList(Utf8(value()));
        } else if (a == L"--cwd") {
            cwd = value();
        } else if (a == L"--env") {
            std::wstring kv = value();
            size_t eq = kv.find(L'=');
            if (eq == std::wstring::npos) return Usage("--env NAME=VALUE");
            SetEnvironmentVariableW(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str());
        } else if (a == L"--no-icons") {
            d.captureIcons = false;
        } else {
            return Usage("unknown option");
        }
    }
    if (command.empty()) return Usage("no program given");
    lines.insert(lines.end(), extra.begin(), extra.end());
    for (const std::string& line : lines) {
        Action act;
        std::string error;
        if (!ParseAction(line, &act, &error)) return Usage(error.c_str());
        if (!act.verb.empty()) d.script.push_back(act);
    }
    return d.Run(command, cwd);
}
