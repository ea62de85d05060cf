// The wizard's pages: their texts in the current language, their painting,
// the choices made on them and the commit of those choices when a page
// closes.
#include <richedit.h>
#include "wizard.h"
#include "folder.h"
#include "folders.h"
#include "heap.h"
#include "install.h"
#include "look.h"
#include "paths.h"
#include "state.h"
#include "texts.h"
#include "variables.h"

namespace {

// Button captions (group 0x80) of the frame's Back, Next and Cancel and the
// page's Browse button on each page; -1 keeps the caption the button has.
const signed char kButtonCaptions[kPastLastPage][4] = {
    {0, 1, 2, -1},     {0, 1, 2, -1},     {0, 5, 6, -1},    {0, 1, 2, -1},
    {-1, -1, -1, -1},  {-1, -1, -1, -1},  {0, 1, 2, 7},     {-1, -1, -1, -1},
    {0, 1, 2, -1},     {0, 3, 2, -1},     {-1, -1, 2, -1},  {-1, -1, 8, -1},
};

const uint16_t kTitleIds[] = {1001, 0};
const uint16_t kBodyIds[] = {1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1013, 1018, 1019, 0};

int pageIndex;   // the page initialised last (there is one page at a time)

HWND Item(HWND page, int id) { return GetDlgItem(page, id); }

void ShowItem(HWND page, int id) { ShowWindow(Item(page, id), SW_SHOW); }

void CheckAndShow(HWND page, int id) {
    CheckDlgButton(page, id, BST_CHECKED);
    ShowItem(page, id);
}

bool IsChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void SetExpandedText(HWND window, const char* text) {
    if (!window || !text) return;
    char* shown = ExpandVariables(text);
    SetWindowTextA(window, shown);
    MemRelease(shown);
}

// The frame title, the button captions and the page's labels in
// currentLanguage; a text the language lacks leaves what is there.
void ApplyTexts(HWND page, int index) {
    pageIndex = index;
    HWND frame = GetParent(page);
    // The background window's title too is shown with its variables
    // replaced ("%PRODUCT% Setup" would otherwise be shown as it stands).
    const char* title = LookupText(index, 0);
    SetExpandedText(static_cast<HWND>(g.backgroundWindow), title);
    SetExpandedText(frame, title);
    for (int k = 0; k < 4; ++k) {
        int number = kButtonCaptions[index][k];
        HWND button = Item(frame, 1010 + k);
        if (!button) button = Item(page, 1010 + k);
        const char* caption = number < 0 ? nullptr : LookupText(kButtonGroup, number);
        if (button && caption) SetWindowTextA(button, caption);
    }
    for (int n = 1; n < 20; ++n) SetExpandedText(Item(page, 1000 + n), LookupText(index, n));
}

void EnableGroupName(HWND page, bool enabled) {
    static const uint16_t kNameIds[] = {1018, 1019, 1021};
    for (uint16_t id : kNameIds) EnableWindow(Item(page, id), enabled);
}

void InitLanguagePage(HWND page) {
    HWND combo = Item(page, 1021);
    SetFocus(combo);
    for (int i = 0; i < TextListCount(g.languageList); ++i) {
        uintptr_t language = TextListValueAt(g.languageList, i);
        const char* name = TextListGetAt(g.languageNames, int(language));
        LRESULT entry = SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(name ? name : ""));
        SendMessageA(combo, CB_SETITEMDATA, entry, LPARAM(language));
    }
    int count = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    g.languageComboIndex = -1;
    for (int entry = 0; entry < count; ++entry)
        if (WORD(SendMessageA(combo, CB_GETITEMDATA, entry, 0)) == g.currentLanguage) g.languageComboIndex = entry;
    SendMessageA(combo, CB_SETCURSEL, WPARAM(g.languageComboIndex), 0);
}

// The Start menu page: which shortcut kinds the user may switch off, and the
// group name with the folders already in the Start menu to choose from.
void InitStartMenuPage(HWND page) {
    EnableWindow(Item(page, 1003), g.offerGroupOption && g.hasGroupShortcuts);
    EnableWindow(Item(page, 1004), g.offerDesktopOption && g.hasDesktopShortcuts);
    EnableWindow(Item(page, 1005), g.offerQuickLaunchOption && g.hasQuickLaunchShortcuts);
    CheckDlgButton(page, 1003, g.createGroup);
    if (g.createGroup) EnableGroupName(page, true);
    CheckDlgButton(page, 1004, g.createDesktopShortcuts);
    CheckDlgButton(page, 1005, g.createQuickLaunchShortcuts);

    // The standard layout has an edit and a sorted list, the compact one a
    // combo box that serves as both.
    bool compact = g.layoutOffset != 0;
    HWND name = Item(page, compact ? 1021 : 1018);
    HWND list = Item(page, compact ? 1021 : 1019);
    UINT add = compact ? CB_ADDSTRING : LB_ADDSTRING;
    UINT find = compact ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT;
    const char* group = GetVariable("%ShortcutsGroup%");
    if (!group) group = "";
    SetFocus(name);
    SetWindowTextA(name, group);
    SendMessageA(list, add, 0, LPARAM(group));
    // Every folder of the all-users and of the user's own Start menu
    // programs, each name once (the searches ignore case).
    static const int kMacros[] = {kMacroCommonPrograms / 2, kMacroPrograms / 2};
    for (int macro : kMacros) {
        char* pattern = JoinPath(TextListGetAt(g.folderMacroValues, macro), "*");
        WIN32_FIND_DATAA found;
        HANDLE search = pattern ? FindFirstFileA(pattern, &found) : INVALID_HANDLE_VALUE;
        MemRelease(pattern);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            const char* folder = found.cFileName;
            bool dots = folder[0] == '.' && (!folder[1] || (folder[1] == '.' && !folder[2]));
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !dots &&
                SendMessageA(list, find, WPARAM(-1), LPARAM(folder)) < 0)
                SendMessageA(list, add, 0, LPARAM(folder));
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    SendMessageA(list, compact ? CB_SETCURSEL : LB_SETCURSEL,
                 SendMessageA(list, find, WPARAM(-1), LPARAM(group)), 0);
}

void InitFinishPage(HWND page) {
    if (!g.noErrors) ShowItem(page, 1007);
    ShowItem(page, 1003);
    if (g.rebootRequired) {
        SetExpandedText(Item(page, 1003), LookupText(kFinishPage, g.filesInUse ? 9 : 10));
        CheckAndShow(page, 1006);
        ShowItem(page, 1008);
        return;
    }
    if (g.readmeChosen) {
        CheckAndShow(page, 1005);
    } else {
        // The launch option takes the first row.
        RECT row = {};
        GetRectInParent(Item(page, 1005), &row);
        SetWindowPos(Item(page, 1004), nullptr, row.left, row.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (g.launchChosen) CheckAndShow(page, 1004);
}

// The page's own set-up after its texts; false when it has placed the
// keyboard focus itself.
bool InitPage(HWND page, int index) {
    switch (index) {
    case kLanguagePage:
        InitLanguagePage(page);
        return false;
    case kWelcomePage:
        if (g.layoutOffset) {
            const char* title = LookupText(kWelcomePage, 7);
            SetWindowTextA(Item(page, 1001), title ? title : "");
        }
        break;
    case kLicensePage:
    case kReadmePage: {
        const char* text = index == kLicensePage ? g.licenseText : g.readmeText;
        HWND edit = Item(page, 1017);
        if (text) {
            // The control's default limit would cut a long text at 32K.
            SendMessageA(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
            SetWindowTextA(edit, text);
        }
        // Focused for scrolling, with the caret at the start rather than the
        // whole text selected.
        SetFocus(edit);
        return false;
    }
    case kDestinationPage:
        InitDestinationPage(page);
        return false;
    case kStartMenuPage:
        InitStartMenuPage(page);
        return false;
    case kProgressPage: {
        SetDlgItemTextA(page, 1005, "");
        DWORD id;
        g.installThreadHandle = CreateThread(nullptr, 0, InstallThread, page, 0, &id);
        g.installThreadId = id;
        break;
    }
    case kFinishPage:
        InitFinishPage(page);
        break;
    }
    return true;
}

// The page's choices into InstallerState, as the page closes.
void CommitPage(HWND page) {
    if (g.installThreadHandle) CloseHandle(static_cast<HANDLE>(g.installThreadHandle));
    g.installThreadHandle = nullptr;
    UnrealizeObject(static_cast<HGDIOBJ>(g.wizardPalette));
    if (pageIndex == kDestinationPage || pageIndex == kStartMenuPage) {
        bool destination = pageIndex == kDestinationPage;
        char* text = ControlText(page, !destination && g.layoutOffset ? 1021 : 1018);
        if (text && *text) {
            if (destination) StripTrailingSlash(text);
            SetVariable(destination ? "%InstallPath%" : "%ShortcutsGroup%", text);
        }
        MemRelease(text);
        if (!destination) {
            g.createDesktopShortcuts = IsChecked(page, 1004);
            g.createQuickLaunchShortcuts = IsChecked(page, 1005);
        }
    } else if (pageIndex == kFinishPage) {
        g.rebootWanted = IsChecked(page, 1006);
        g.readmeChosen = IsChecked(page, 1005);
        g.launchChosen = IsChecked(page, 1004);
    }
}

void OnCommand(HWND page, int id, int code) {
    if (id == IDOK || id == IDCANCEL) {
        // Enter and Escape inside a page act on the frame; the frame ignores
        // Enter while installing and on the finish page.
        SendMessageA(GetParent(page), WM_COMMAND, id, 0);
    } else if (pageIndex == kLanguagePage && id == 1021 && code == CBN_SELCHANGE) {
        int entry = int(SendDlgItemMessageA(page, 1021, CB_GETCURSEL, 0, 0));
        if (entry < 0 || entry == g.languageComboIndex) return;
        g.languageComboIndex = entry;
        g.currentLanguage = WORD(SendDlgItemMessageA(page, 1021, CB_GETITEMDATA, entry, 0));
        SendMessageA(page, WM_WIZARD_RETRANSLATE, 0, pageIndex);
    } else if (pageIndex == kDestinationPage) {
        if (id == 1018 && code == EN_CHANGE) DestinationPathChanged(page);
        if (id == 1013 && code == BN_CLICKED) BrowseDestination(page);
    } else if (pageIndex == kStartMenuPage) {
        if (id == 1003 && code == BN_CLICKED) {
            g.createGroup = IsChecked(page, 1003);
            EnableGroupName(page, g.createGroup);
        }
        if (id == 1019 && code == LBN_SELCHANGE) {
            HWND list = Item(page, 1019);
            int entry = int(SendMessageA(list, LB_GETCURSEL, 0, 0));
            int length = int(SendMessageA(list, LB_GETTEXTLEN, entry, 0));
            if (entry < 0 || length < 0) return;
            char* text = static_cast<char*>(MemAllocate(length + 1));
            if (text && SendMessageA(list, LB_GETTEXT, entry, LPARAM(text)) >= 0) SetDlgItemTextA(page, 1018, text);
            MemRelease(text);
        }
    }
}

// Header band, body and the upper part of the diagonal band.
void PaintPage(HWND page, HDC dc) {
    RECT client;
    GetClientRect(page, &client);
    int width = client.right - 3, height = client.bottom, header = g.headerHeight;
    FillArea(dc, 0, 0, width, header, g.headerBrush);
    FillArea(dc, 0, header, width, height,
             pageIndex == kWelcomePage && g.welcomeUsesHeaderColor ? g.headerBrush : g.pageBrush);
    if (!g.layoutOffset) {
        int bottom = g.bandBottomWidth, top = g.bandTopWidth, area = g.buttonAreaHeight;
        POINT band[4] = {{width - top, -1},
                         {width, -1},
                         {width, height},
                         {width - bottom + 1 + (bottom - top) * area / (height + area), height}};
        DrawBand(dc, band);
    }
    // The frame's corner label is drawn again over the new background.
    InvalidateRect(GetDlgItem(GetParent(page), 1001), nullptr, FALSE);
}

// Labels are drawn over the page's background; the controls that cannot
// draw transparently get the page colour.
INT_PTR ColorLabel(HWND page, HDC dc, HWND control) {
    int id = GetDlgCtrlID(control);
    if (id == 1018 || id == 1021) return FALSE;
    SetTextColor(dc, id == 1001 ? g.titleTextColor : g.bodyTextColor);
    SetBkMode(dc, TRANSPARENT);
    bool opaque = (pageIndex == kStartMenuPage && id >= 1003 && id <= 1005) ||
                  (pageIndex == kFinishPage && id >= 1004 && id <= 1006) ||
                  (pageIndex == kDestinationPage && id == 1003);
    return INT_PTR(opaque ? g.pageBrush : GetStockObject(NULL_BRUSH));
}

}  // namespace

char* ControlText(HWND dialog, int id) {
    char* text = static_cast<char*>(MemAllocate(kTextBufferSize));
    if (text) GetDlgItemTextA(dialog, id, text, kTextBufferSize);
    return text;
}

INT_PTR CALLBACK WizardPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetControlFonts(page, g.titleFont, kTitleIds);
        SetControlFonts(page, g.bodyFont, kBodyIds);
        RECT line = {};
        GetRectInParent(Item(page, 1027), &line);
        g.headerHeight = line.bottom;
        ApplyTexts(page, int(lParam));
        return InitPage(page, int(lParam));
    }
    case WM_WIZARD_RETRANSLATE:
        ApplyTexts(page, int(lParam));
        for (int id = 1001; id <= 1003; ++id)
            if (HWND label = Item(page, id)) InvalidateBehind(label, false);
        return TRUE;
    case WM_COMMAND:
        OnCommand(page, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CTLCOLORSTATIC:
        return ColorLabel(page, HDC(wParam), HWND(lParam));
    case WM_ERASEBKGND:
        PaintPage(page, HDC(wParam));
        SetWindowLongA(page, DWL_MSGRESULT, TRUE);
        return TRUE;
    case WM_SYSCOLORCHANGE:
        RemakeColorBrushes();
        return TRUE;
    case WM_DESTROY:
        CommitPage(page);
        break;
    }
    return FALSE;
}
