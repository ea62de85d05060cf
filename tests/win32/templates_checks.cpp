// Checks of the dialog templates (stub/resources/dialogs.rc, linked as the
// generated arrays the stub uses): every template is created as the program
// creates it, pages inside a frame, and compared with the layout tables
// below: the dialog's size, each control's id, order, class, rectangle in
// pixels, kind and hidden or disabled state, and the texts the program relies
// on. Run under Wine by tests/e2e/test_templates.py.
//
//     templates_checks.exe                   run the checks
//     templates_checks.exe icon STUB.exe     check the program icon of the stub
//     templates_checks.exe show ID [MS [leftover]]
//                                            show template ID (a page inside its
//                                            frame) for MS milliseconds, with
//                                            the wizard's fonts, for screenshots;
//                                            the uninstaller in its leftover view
#include <windows.h>
#include <commctrl.h>
#include <initializer_list>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "check.h"
#include "dialogs.h"

// Creates each dialog template the way the program does and compares the result with the tables in
// this file. CheckAll walks kTemplates, creates pages inside the frame that FrameFor picks, and
// hands each window to CheckDialog. CheckDialog checks size, style and font, then walks the
// template's item records and the child windows side by side, calling CheckControl for each; the
// expected texts in kTexts are compared afterwards. Every check goes through Expect or Fail, which
// bump the two counters defined here, and main turns a nonzero failure count into exit code 1.
// Show and CheckIcon are separate modes that main picks from the arguments.
int checksPassed, checksFailed;

namespace {

// Each value indexes a row of kKinds, so the enum and the table must stay in the same order.
enum Kind { Label, Prefixed, NoWrap, Right, Line, Icon, Check, Group, Push, DefPush,
            Edit, Rich, List, DropList, DropDown, Progress, Tree };

// What each kind of control must be: its class and style bits under a mask.
struct KindInfo {
    const char* name;
    const char* cls;
    // Only the bits in mask are compared and they must equal value; every bit of exStyle must be
    // set, and 0 skips the extended-style check.
    DWORD mask, value, exStyle;
};

// Label and Prefixed differ only in SS_NOPREFIX: a plain label must have it, a label with a
// mnemonic must not, so its & marks an access key. Edit has ES_MULTILINE in its mask but not in
// its value, so it must be single-line.
const KindInfo kKinds[] = {
    {"label", "Static", SS_TYPEMASK | SS_NOPREFIX, SS_LEFT | SS_NOPREFIX, 0},
    {"label with mnemonic", "Static", SS_TYPEMASK | SS_NOPREFIX, SS_LEFT, 0},
    {"single-line label", "Static", SS_TYPEMASK | SS_NOPREFIX, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0},
    {"right-aligned label", "Static", SS_TYPEMASK, SS_RIGHT, 0},
    {"etched line", "Static", SS_TYPEMASK, SS_ETCHEDHORZ, 0},
    {"icon", "Static", SS_TYPEMASK, SS_ICON, 0},
    {"check box", "Button", BS_TYPEMASK | WS_TABSTOP, BS_AUTOCHECKBOX | WS_TABSTOP, 0},
    {"group box", "Button", BS_TYPEMASK, BS_GROUPBOX, 0},
    {"push button", "Button", BS_TYPEMASK | WS_TABSTOP, BS_PUSHBUTTON | WS_TABSTOP, 0},
    {"default button", "Button", BS_TYPEMASK | WS_TABSTOP, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
    {"edit", "Edit", ES_AUTOHSCROLL | ES_MULTILINE | WS_TABSTOP, ES_AUTOHSCROLL | WS_TABSTOP,
     WS_EX_CLIENTEDGE},
    {"rich edit", "RICHEDIT",
     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    // The list keeps its height rather than shrinking to whole lines.
    {"list box", "ListBox", LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
     LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {"drop-down list", "ComboBox", 3 | CBS_SORT | WS_VSCROLL | WS_TABSTOP,
     CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 0},
    {"drop-down combo", "ComboBox", 3 | CBS_SORT | WS_TABSTOP, CBS_DROPDOWN | WS_TABSTOP, 0},
    {"progress bar", "msctls_progress32", PBS_SMOOTH, PBS_SMOOTH, 0},
    {"tree view", "SysTreeView32",
     TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | TVS_DISABLEDRAGDROP | WS_BORDER,
     TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | TVS_DISABLEDRAGDROP | WS_BORDER, 0},
};

// Bits of Control::state; they combine, as in Hidden | Disabled.
enum { Shown = 0, Hidden = 1, Disabled = 2 };
const int kBox = 0xFFFF;  // the unnamed group box of the Start menu page

// x, y, w and h are dialog units exactly as the template stores them; a row that leaves state out
// gets 0, which is Shown.
struct Control {
    int id;
    Kind kind;
    short x, y, w, h;
    int state;
};

// Controls in template order, rectangles in dialog units. The license
// question (1003 of 131 and 151) is as wide as the license text above it: at
// 210 units its own caption would lose its last words.
const Control kFrame142[] = {
    {1011, Push, 216, 194, 50, 14}, {1012, Push, 272, 194, 50, 14},
    {1010, Push, 166, 194, 50, 14, Hidden}, {1001, Label, 7, 181, 34, 8},
    {1002, Line, 0, 185, 7, 1}, {1003, Line, 43, 185, 286, 1}};
// Frame 162 holds every page whose height is not 185, which in kTemplates are the 117-high pages.
const Control kFrame162[] = {
    {1011, Push, 152, 122, 50, 14}, {1012, Push, 207, 122, 50, 14},
    {1010, Push, 102, 122, 50, 14, Hidden}, {1003, Line, 43, 117, 221, 1},
    {1001, Label, 7, 113, 34, 8}, {1004, Line, 0, 117, 7, 1}};
// A drop-down's h is the height of its open list; CheckControl takes the window's bottom edge from
// the table instead of comparing it.
const Control k129[] = {
    {1021, DropList, 24, 75, 215, 63}, {1027, Line, 0, 34, 331, 1}, {1001, Label, 7, 6, 250, 26},
    {1002, Label, 14, 41, 240, 15}, {1003, Prefixed, 24, 64, 113, 10}};
const Control k130[] = {
    {1006, Label, 14, 149, 210, 23}, {1027, Line, 0, 34, 332, 1}, {1001, Label, 7, 6, 250, 26},
    {1002, Label, 14, 41, 240, 23}, {1003, Label, 14, 64, 230, 23}, {1004, Label, 14, 87, 230, 23},
    {1005, Label, 14, 110, 225, 39}};
const Control k131[] = {
    {1017, Rich, 14, 54, 303, 108}, {1027, Line, 0, 34, 331, 1}, {1001, Label, 7, 6, 250, 26},
    {1002, Label, 14, 41, 240, 12}, {1003, Label, 14, 169, 303, 9}};
const Control k132[] = {
    {1017, Rich, 14, 54, 303, 124}, {1027, Line, 0, 34, 331, 1}, {1001, Label, 7, 6, 250, 26},
    {1002, Label, 14, 41, 240, 12}};
const Control k135[] = {
    {1018, Edit, 22, 88, 170, 14}, {1013, Push, 193, 88, 43, 14}, {1027, Line, 0, 34, 331, 1},
    {1001, Label, 7, 6, 250, 26}, {1002, Label, 14, 41, 230, 31}, {1003, Group, 14, 75, 230, 34},
    {1005, Label, 14, 156, 139, 10}, {1006, Label, 14, 166, 139, 12},
    {1007, Right, 153, 156, 37, 10}, {1008, Right, 153, 166, 37, 12}};
const Control k137[] = {
    {1018, Edit, 14, 64, 219, 13, Disabled}, {1019, List, 14, 81, 219, 48, Disabled},
    {1003, Check, 24, 140, 199, 10, Disabled}, {1004, Check, 24, 152, 199, 10, Disabled},
    {1005, Check, 24, 164, 199, 10, Disabled}, {1027, Line, 0, 34, 331, 1},
    {1001, Label, 7, 6, 250, 26}, {1002, Label, 14, 41, 219, 23}, {kBox, Group, 14, 131, 219, 47}};
const Control k138[] = {
    {1027, Line, 0, 34, 331, 1}, {1001, Label, 7, 6, 250, 26}, {1002, Label, 14, 41, 240, 23},
    {1003, Label, 14, 64, 235, 23}};
const Control k139[] = {
    {1027, Line, 0, 34, 331, 1}, {1001, Label, 7, 6, 250, 26}, {1002, Label, 14, 41, 240, 16},
    {1003, Label, 14, 57, 235, 15}, {1005, NoWrap, 24, 96, 210, 10},
    {1023, Progress, 24, 106, 217, 10}, {1004, Label, 24, 80, 211, 15}};
// Every optional control starts hidden; Show reveals 1004, 1005 and 1007 for its screenshot.
const Control k140[] = {
    {1005, Check, 31, 87, 165, 10, Hidden}, {1004, Check, 31, 102, 165, 10, Hidden},
    {1006, Check, 31, 118, 165, 10, Hidden}, {1008, Label, 14, 87, 229, 31, Hidden},
    {1003, Label, 14, 64, 240, 23}, {1027, Line, 0, 34, 331, 1}, {1001, Label, 7, 6, 250, 26},
    {1002, Label, 14, 41, 240, 23}, {1007, Label, 14, 162, 221, 23, Hidden}};
const Control k149[] = {
    {1021, DropList, 14, 53, 237, 63}, {1027, Line, 0, 20, 265, 1}, {1001, Label, 7, 3, 250, 11},
    {1002, Label, 14, 27, 240, 15}, {1003, Prefixed, 14, 42, 120, 11}};
const Control k150[] = {
    {1006, Label, 14, 95, 236, 17}, {1027, Line, 0, 20, 265, 1}, {1001, Label, 7, 3, 250, 11},
    {1002, Label, 14, 27, 236, 17}, {1004, Label, 14, 44, 236, 17}, {1005, Label, 14, 61, 236, 33}};
const Control k151[] = {
    {1017, Rich, 14, 38, 236, 63}, {1027, Line, 0, 20, 265, 1}, {1001, Label, 7, 3, 230, 11},
    {1002, Label, 14, 27, 236, 11}, {1003, Label, 14, 105, 236, 8}};
const Control k152[] = {
    {1017, Rich, 14, 38, 236, 73}, {1027, Line, 0, 20, 265, 1}, {1001, Label, 7, 3, 252, 10},
    {1002, Label, 14, 27, 236, 11}};
const Control k155[] = {
    {1018, Edit, 14, 65, 192, 13}, {1013, Push, 207, 65, 43, 13}, {1027, Line, 0, 20, 265, 1},
    {1001, Label, 7, 3, 183, 11}, {1002, Label, 14, 27, 236, 27}, {1003, Prefixed, 14, 55, 190, 9},
    {1005, Label, 14, 93, 198, 10}, {1006, Label, 14, 103, 198, 8},
    {1007, Right, 212, 93, 37, 10}, {1008, Right, 212, 103, 37, 8}};
const Control k157[] = {
    {1021, DropDown, 14, 50, 236, 65, Disabled}, {1003, Check, 24, 74, 209, 10, Disabled},
    {1004, Check, 24, 86, 209, 10, Disabled}, {1005, Check, 24, 98, 209, 10, Disabled},
    {1002, Label, 14, 27, 236, 23}, {1027, Line, 0, 20, 265, 1}, {1001, Label, 7, 3, 250, 11},
    {kBox, Group, 14, 65, 229, 47}};
const Control k158[] = {
    {1027, Line, 0, 20, 265, 1}, {1001, Label, 7, 3, 250, 11}, {1002, Label, 14, 27, 236, 19},
    {1003, Label, 14, 46, 236, 19}};
const Control k159[] = {
    {1027, Line, 0, 20, 265, 1}, {1001, Label, 7, 3, 250, 11}, {1002, Label, 14, 27, 236, 19},
    {1003, Label, 14, 46, 236, 15}, {1005, NoWrap, 21, 71, 222, 10},
    {1023, Progress, 21, 81, 222, 10}, {1004, Label, 21, 61, 222, 10}};
const Control k160[] = {
    {1001, Label, 7, 3, 250, 11}, {1027, Line, 0, 20, 265, 1}, {1002, Label, 14, 27, 236, 19},
    {1003, Label, 14, 46, 236, 19}, {1005, Check, 31, 62, 174, 10, Hidden},
    {1004, Check, 31, 78, 174, 10, Hidden}, {1008, Label, 14, 65, 232, 19, Hidden},
    {1006, Check, 31, 85, 174, 10, Hidden}, {1007, Label, 14, 98, 236, 16, Hidden}};
// The uninstaller: the frame's button area and a page in one dialog.
const Control k141[] = {
    {1027, Line, 0, 34, 329, 1}, {1001, Label, 7, 6, 250, 26}, {1002, Label, 14, 41, 240, 23},
    {1003, Label, 14, 64, 240, 32}, {1004, Label, 24, 100, 230, 10},
    {1023, Progress, 24, 112, 230, 10}, {1026, Tree, 14, 100, 303, 80, Hidden},
    {1010, Push, 166, 194, 50, 14, Hidden}, {1011, Push, 216, 194, 50, 14, Hidden | Disabled},
    {1012, Push, 272, 194, 50, 14}, {1005, Label, 7, 181, 34, 8}, {1006, Line, 0, 185, 7, 1},
    {1008, Line, 43, 185, 286, 1}};
// The compact uninstaller; 1007 overlaps 1002 and 1003, and Show hides those two when it fills
// 1007 with the leftover text.
const Control k161[] = {
    {1027, Line, 0, 20, 264, 1}, {1001, Label, 7, 3, 250, 11}, {1007, Label, 14, 24, 236, 34},
    {1002, Label, 14, 25, 236, 19}, {1003, Label, 14, 46, 236, 10}, {1004, Label, 14, 60, 236, 10},
    {1023, Progress, 14, 72, 236, 10},
    {1026, Tree, 14, 59, 236, 55, Hidden}, {1010, Push, 102, 122, 50, 14, Hidden},
    {1011, Push, 152, 122, 50, 14, Hidden | Disabled}, {1012, Push, 207, 122, 50, 14},
    {1005, Label, 7, 113, 34, 8}, {1006, Line, 0, 117, 7, 1}, {1008, Line, 43, 117, 221, 1}};
// The only table with a default button; as a popup it is checked by its client size rather than
// its position in a frame.
const Control k200[] = {
    {1, DefPush, 67, 89, 55, 14}, {1011, Push, 126, 89, 55, 14}, {2, Push, 184, 89, 55, 14},
    {1001, Label, 48, 8, 245, 73}, {1002, Icon, 14, 8, 20, 20}};

// Also indexes styles[] in CheckDialog, which lists the page, frame and popup styles in this
// order.
enum Shape { Page, Frame, Popup };

// w and h are the whole dialog in dialog units; controls and count describe the table of its
// items.
struct Template {
    unsigned id;
    Shape shape;
    short w, h;
    const Control* controls;
    int count;
};

// count comes from sizeof, so list must be an array, and a row added to it is counted without
// further edits.
#define T(id, shape, w, h, list) {id, shape, w, h, list, sizeof(list) / sizeof(list[0])}
// FrameFor picks the frame from h, so a page 185 units high goes into frame 142 and any other into
// 162; frames and popups are created without a parent.
const Template kTemplates[] = {
    T(142, Frame, 329, 215, kFrame142), T(162, Frame, 264, 140, kFrame162),
    T(129, Page, 331, 185, k129), T(130, Page, 331, 185, k130), T(131, Page, 331, 185, k131),
    T(132, Page, 331, 185, k132), T(135, Page, 331, 185, k135), T(137, Page, 331, 185, k137),
    T(138, Page, 331, 185, k138), T(139, Page, 331, 185, k139), T(140, Page, 331, 185, k140),
    T(149, Page, 266, 117, k149), T(150, Page, 266, 117, k150), T(151, Page, 266, 117, k151),
    T(152, Page, 266, 117, k152), T(155, Page, 266, 117, k155), T(157, Page, 266, 117, k157),
    T(158, Page, 266, 117, k158), T(159, Page, 266, 117, k159), T(160, Page, 266, 117, k160),
    T(141, Popup, 329, 215, k141), T(161, Popup, 264, 140, k161), T(200, Popup, 307, 110, k200),
};

// Texts that the program and its users rely on (typos included).
struct Text {
    unsigned dialog;
    int id;
    const char* text;
};
// Compared with strcmp, so case, spacing and spelling must match exactly; an empty string requires
// the control to be created with no text.
const Text kTexts[] = {
    {142, 1011, "Next >"}, {142, 1012, "Cancel"}, {142, 1010, "< Back"}, {142, 1001, "Tarnwick"},
    {162, 1011, "Next >"}, {162, 1012, "Cancel"}, {162, 1010, "< Back"}, {162, 1001, "Tarnwick"},
    {129, 1003, "&Language:"}, {149, 1003, "&Language:"},
    {130, 1001, "Welcome to %PRODUCT% setup program"},
    {130, 1003, "It is strongly recommemded that you exit all Windows programs before running "
                "this Setup program."},
    {130, 1006, "Click Next to continue, or Cancel to exit Setup."},
    {150, 1001, "Welcome to %PRODUCT% setup program"},
    {150, 1006, "Click Next to continue, or Cancel to exit Setup."},
    {131, 1003, "Do you accept all the terms of the preceding license agreement?"},
    {151, 1003, "Do you accept all the terms of the preceding license agreement?"},
    {135, 1003, "Destination &folder"}, {135, 1005, "Required free space:"},
    {135, 1006, "Available free space on disc %DISK%:"}, {135, 1007, "0"}, {135, 1008, "0"},
    {155, 1003, "Destination &folder"}, {155, 1005, "Required free space:"},
    {155, 1006, "Available free space on disc %DISK%:"}, {155, 1007, "0"}, {155, 1008, "0"},
    {137, 1003, "Create the program &group"}, {137, 1004, "Create shortcuts on the &Desktop"},
    {137, 1005, "Create shortcuts on the &Quick Launch panel"},
    {157, 1003, "Create the program &group"}, {157, 1004, "Create shortcuts on the &Desktop"},
    {157, 1005, "Create shortcuts on the &Quick Launch panel"},
    {139, 1005, ""}, {159, 1005, ""},
    {141, 1001, "Application Removal"}, {141, 1010, "Select &all"}, {141, 1011, "&Delete"},
    {141, 1012, "Cancel"}, {141, 1005, "Tarnwick"},
    {161, 1001, "Application Removal"}, {161, 1010, "Select &all"}, {161, 1011, "&Delete"},
    {161, 1012, "Cancel"}, {161, 1005, "Tarnwick"},
    {200, 1, "&Yes"}, {200, 1011, "Yes To &All"}, {200, 2, "&No"},
};

// Returning TRUE only for WM_INITDIALOG lets the dialog manager set the default focus; every other
// message gets default handling.
INT_PTR CALLBACK PlainProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG;
}

// Yields nullptr when DialogTemplate has no template for id; otherwise a modeless dialog with the
// given parent, which may be null.
HWND Create(unsigned id, HWND parent) {
    const DLGTEMPLATE* t = DialogTemplate(id);
    return t ? CreateDialogIndirectParamA(GetModuleHandleA(nullptr), t, parent, PlainProc, 0) : nullptr;
}

// A rectangle in dialog units as the dialog manager places it: origin and
// size are converted separately.
RECT Pixels(HWND dialog, int x, int y, int w, int h) {
    // MapDialogRect converts each of the four fields on its own; w and h sit in right and bottom
    // so they are converted as sizes and then added to the converted origin, and rounding can make
    // that edge differ by a pixel from converting x + w directly.
    RECT r = {x, y, w, h};
    MapDialogRect(dialog, &r);
    return {r.left, r.top, r.left + r.right, r.top + r.bottom};
}

RECT RectInParent(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    // The two corners are mapped as a pair of POINTs from screen coordinates into the parent's
    // client area.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Counts one failure; the rectangles are printed only when both are given.
void Fail(unsigned dialog, int id, const char* what, const RECT* got = nullptr, const RECT* want = nullptr) {
    ++checksFailed;
    printf("FAILED template %u control %d: %s", dialog, id, what);
    if (got && want)
        printf(" (got %ld,%ld-%ld,%ld, expected %ld,%ld-%ld,%ld)", got->left, got->top, got->right,
               got->bottom, want->left, want->top, want->right, want->bottom);
    printf("\n");
}

void Expect(bool ok, unsigned dialog, int id, const char* what) {
    if (ok) ++checksPassed;
    else Fail(dialog, id, what);
}

// Walking a template: the fields after the fixed header are UTF-16 texts or
// 0xFFFF and an ordinal; every item starts at a multiple of 4 bytes.
const WORD* SkipField(const WORD* p) {
    // An ordinal field is two words; a text is skipped through its zero terminator, so an empty
    // field takes one word. Example: 'O', 'k', 0 advances three words.
    if (*p == 0xFFFF) return p + 2;
    while (*p++) {}
    return p;
}

const DLGITEMTEMPLATE* Aligned(const WORD* p) {
    // Rounds the address up to the next multiple of 4, so 0x1006 becomes 0x1008 and 0x1008 stays;
    // this works on absolute addresses, so the template itself must start 4-byte aligned, which
    // CheckAll tests.
    return reinterpret_cast<const DLGITEMTEMPLATE*>((reinterpret_cast<UINT_PTR>(p) + 3) & ~UINT_PTR(3));
}

const DLGITEMTEMPLATE* FirstItem(const DLGTEMPLATE* t) {
    // After the fixed header come the menu, class and title fields; with DS_SETFONT a point-size
    // word and the face name follow. This reads the plain DLGTEMPLATE layout, not the extended
    // one.
    const WORD* p = SkipField(SkipField(SkipField(reinterpret_cast<const WORD*>(t + 1))));
    if (t->style & DS_SETFONT) p = SkipField(p + 1);
    return Aligned(p);
}

const DLGITEMTEMPLATE* NextItem(const DLGITEMTEMPLATE* item) {
    // Skips the class and title fields; the next word is the byte count of creation data that
    // follows it, so the next item starts after that many bytes, aligned to 4.
    const WORD* p = SkipField(SkipField(reinterpret_cast<const WORD*>(item + 1)));
    return Aligned(reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p + 1) + *p));
}

// Checks one control in two halves: the template record as written, then the window made of it; a
// wrong window class ends the check early, since the style and rectangle checks assume the class.
void CheckControl(HWND dialog, unsigned dialogId, const Control& c, const DLGITEMTEMPLATE* item,
                  HWND window) {
    const KindInfo& kind = kKinds[c.kind];
    // The template as written.
    Expect(item->id == c.id, dialogId, c.id, "id in the template");
    Expect(item->x == c.x && item->y == c.y && item->cx == c.w && item->cy == c.h, dialogId, c.id,
           "dialog units in the template");
    // Only the kind's masked bits count, so style bits outside the mask may differ freely.
    Expect((item->style & kind.mask) == kind.value, dialogId, c.id, kind.name);
    if (kind.exStyle)
        Expect((item->dwExtendedStyle & kind.exStyle) == kind.exStyle, dialogId, c.id, "sunken edge");
    // The window made of it.
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (lstrcmpiA(cls, kind.cls)) {
        char what[160];
        snprintf(what, sizeof what, "class %s, expected %s", cls, kind.cls);
        Fail(dialogId, c.id, what);
        return;
    }
    ++checksPassed;
    DWORD style = GetWindowLongA(window, GWL_STYLE);
    Expect(!(style & WS_VISIBLE) == !!(c.state & Hidden), dialogId, c.id,
           c.state & Hidden ? "created hidden" : "created visible");
    Expect(!!(style & WS_DISABLED) == !!(c.state & Disabled), dialogId, c.id,
           c.state & Disabled ? "created disabled" : "created enabled");

    // The expected rectangle is converted with the dialog's own font metrics, and the window's
    // rectangle is read in the dialog's client coordinates, so both are pixels from the same
    // origin.
    RECT want = Pixels(dialog, c.x, c.y, c.w, c.h), got = RectInParent(window);
    // A combo box's window has its closed height (the template's is that of
    // the open list); an etched line may be made up to 2 pixels longer.
    if (c.kind == DropList || c.kind == DropDown) got.bottom = want.bottom;
    // Example: an expected right edge of 100 accepts 101 or 102 as 100, while 103 or 99 still
    // fails.
    if (c.kind == Line && got.right > want.right && got.right <= want.right + 2) got.right = want.right;
    if (SameRect(got, want)) ++checksPassed;
    else Fail(dialogId, c.id, "rectangle", &got, &want);
}

void CheckDialog(HWND dialog, const Template& t) {
    Expect(dialog != nullptr, t.id, 0, "created");
    if (!dialog) return;
    // Pages are compared by where they sit in the frame's client area, the others by their client
    // area alone, both against the template size from origin 0, 0.
    RECT client, want = Pixels(dialog, 0, 0, t.w, t.h);
    GetClientRect(dialog, &client);
    if (t.shape == Page) {
        RECT inFrame = RectInParent(dialog);
        if (SameRect(inFrame, want)) ++checksPassed;
        else Fail(t.id, 0, "page rectangle in the frame", &inFrame, &want);
    } else if (SameRect(client, want)) {
        ++checksPassed;
    } else {
        Fail(t.id, 0, "client area", &client, &want);
    }

    // The template's own style, exactly.
    const DLGTEMPLATE* source = DialogTemplate(t.id);
    const DWORD popup = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER |
                        DS_3DLOOK | DS_SETFONT;
    const DWORD styles[] = {WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_3DLOOK | DS_SETFONT,
                            popup | WS_MINIMIZEBOX, popup};
    // styles[t.shape] relies on the Shape order Page, Frame, Popup; frames differ from plain
    // popups only by WS_MINIMIZEBOX.
    Expect(source->style == styles[t.shape], t.id, 0, "template style");
    // Only frames carry WS_EX_CONTROLPARENT in the template; pages are expected to have it on the
    // created window, checked below.
    Expect(source->dwExtendedStyle == (t.shape == Frame ? WS_EX_CONTROLPARENT : 0u), t.id, 0,
           "template extended style");
    Expect(source->x == 0 && source->y == 0 && source->cx == t.w && source->cy == t.h, t.id, 0,
           "template size");

    DWORD style = GetWindowLongA(dialog, GWL_STYLE), ex = GetWindowLongA(dialog, GWL_EXSTYLE);
    if (t.shape == Page) {
        Expect((style & (WS_CHILD | WS_VISIBLE | WS_POPUP | WS_CAPTION)) == (WS_CHILD | WS_VISIBLE),
               t.id, 0, "child page");
        Expect((ex & WS_EX_CONTROLPARENT) != 0, t.id, 0, "page is a control parent");
    } else {
        DWORD popup = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
        Expect((style & popup) == popup, t.id, 0, "popup with caption and system menu");
        Expect(!!(style & WS_MINIMIZEBOX) == (t.shape == Frame), t.id, 0, "minimize box");
        Expect(!(style & WS_MAXIMIZEBOX) && !(style & WS_THICKFRAME), t.id, 0, "fixed size");
        if (t.shape == Frame) Expect((ex & WS_EX_CONTROLPARENT) != 0, t.id, 0, "control parent");
        Expect((ex & WS_EX_DLGMODALFRAME) != 0, t.id, 0, "modal frame");
        // Preset to a non-empty text so that a call that writes nothing fails the check instead of
        // passing.
        char title[64] = "x";
        GetWindowTextA(dialog, title, sizeof title);
        Expect(title[0] == 0, t.id, 0, "no title of its own");
        // Centred on the screen's work area.
        RECT win, work;
        GetWindowRect(dialog, &win);
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        // Compares the sums of opposite edges, twice each centre, so the tolerance of 2 is one
        // pixel of centre. Example: a window from 100 to 500 on a work area from 0 to 600 gives
        // 600 against 600.
        Expect(abs((win.left + win.right) - (work.left + work.right)) <= 2 &&
                   abs((win.top + win.bottom) - (work.top + work.bottom)) <= 2,
               t.id, 0, "centred");
    }
    LOGFONTA font = {};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
    Expect(!lstrcmpiA(font.lfFaceName, "MS Sans Serif"), t.id, 0, "font MS Sans Serif");
    HDC dc = GetDC(dialog);
    // lfHeight is the negative character height in pixels; at 96 dpi a height of -11 gives
    // MulDiv(11, 72, 96) = 8 points.
    int points = MulDiv(-font.lfHeight, 72, GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(dialog, dc);
    Expect(points == 8, t.id, 0, "font 8 points");

    // The controls, in template order, and nothing else.
    Expect(source->cdit == t.count, t.id, 0, "number of controls");
    const DLGITEMTEMPLATE* item = FirstItem(source);
    HWND window = GetWindow(dialog, GW_CHILD);
    for (int i = 0; i < t.count && i < source->cdit; ++i, item = NextItem(item)) {
        const Control& c = t.controls[i];
        // Child windows are visited in creation order, which must follow the template. Only the
        // low 16 bits of the id are compared, the width of the template's id field, so kBox
        // matches however the id is widened.
        if (!window || (GetDlgCtrlID(window) & 0xFFFF) != c.id) {
            // The walk stops at the first mismatch, since later items would be compared against
            // the wrong rows.
            Fail(t.id, c.id, window ? "out of template order" : "missing");
            return;
        }
        CheckControl(dialog, t.id, c, item, window);
        window = GetWindow(window, GW_HWNDNEXT);
    }
    // After the last row no child window may remain.
    Expect(window == nullptr, t.id, 0, "no controls beyond the table");
}

HWND FrameFor(const Template& t) {
    return Create(t.h == 185 ? 142 : 162, nullptr);
}

void CheckAll() {
    for (const Template& t : kTemplates) {
        HWND frame = t.shape == Page ? FrameFor(t) : nullptr;
        HWND dialog = Create(t.id, frame);
        CheckDialog(dialog, t);
        for (const Text& text : kTexts) {
            // Texts are only read when the dialog was created; a failed creation is already
            // counted by CheckDialog.
            if (text.dialog != t.id || !dialog) continue;
            char got[256] = "?";
            GetDlgItemTextA(dialog, text.id, got, sizeof got);
            if (!strcmp(got, text.text)) {
                ++checksPassed;
            } else {
                ++checksFailed;
                printf("FAILED template %u control %d: text \"%s\", expected \"%s\"\n", t.id, text.id,
                       got, text.text);
            }
        }
        if (dialog) DestroyWindow(dialog);
        if (frame) DestroyWindow(frame);
    }
    // Ids without a template.
    for (unsigned id : {0u, 128u, 133u, 134u, 136u, 143u, 148u, 153u, 156u, 163u, 199u, 201u})
        Expect(DialogTemplate(id) == nullptr, id, 0, "no template");
    // Aligned() rounds absolute addresses, so this guards the item walk in FirstItem and NextItem.
    Expect(reinterpret_cast<UINT_PTR>(DialogTemplate(129)) % 4 == 0, 129, 0, "aligned to 4 bytes");
}

// Shows one template with the wizard's fonts (Tahoma 8 for the labels, bold
// 12 or 10 points for the title) for a screenshot.
void Show(unsigned id, DWORD ms, bool leftover) {
    const Template* t = nullptr;
    for (const Template& each : kTemplates)
        if (each.id == id) t = &each;
    // An id not in kTemplates shows nothing.
    if (!t) return;
    HWND frame = t->shape == Page ? FrameFor(*t) : nullptr;
    HWND dialog = Create(id, frame);
    if (!dialog) return;
    HDC dc = GetDC(dialog);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(dialog, dc);
    // Titles are 12 points only on 185-high pages and template 200; every other template, such as
    // 141 at 215 high, gets 10.
    bool compact = t->h != 185 && t->id != 200;
    // A negative height asks for that character height in pixels: 8 points at 96 dpi is MulDiv(8,
    // 96, 72) = 11.
    HFONT body = CreateFontA(-MulDiv(8, dpi, 72), 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                             0, PROOF_QUALITY, 0, "Tahoma");
    HFONT title = CreateFontA(-MulDiv(compact ? 10 : 12, dpi, 72), 0, 0, 0, 700, 0, 0, 0,
                              DEFAULT_CHARSET, OUT_TT_PRECIS, 0, PROOF_QUALITY, 0, "Tahoma");
    // Every child gets the body font except 1001, the title label, which gets the bold one; the
    // final 1 asks each control to redraw.
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(GetDlgCtrlID(w) == 1001 ? title : body), 1);
    // The finish page with the readme and launch boxes and the error warning
    // (the restart box and notice show only without the other two).
    for (int i : {1004, 1005, 1007})
        if (id == 140 || id == 160) ShowWindow(GetDlgItem(dialog, i), SW_SHOW);
    // Without leftover the uninstaller shows its progress view, filled with sample text and the
    // bar at 40.
    if ((id == 141 || id == 161) && !leftover) {
        SetDlgItemTextA(dialog, 1003, "Deleting files...");
        SetDlgItemTextA(dialog, 1004, "C:\\Program Files\\Acme\\bin\\acme.exe");
        SendDlgItemMessageA(dialog, 1023, PBM_SETPOS, 40, 0);
    } else if (id == 141 || id == 161) {
        // The view of leftover files at the end of an uninstall.
        static const char kLeftover[] =
            "Some folders contain files which was not created by this installation and can not be "
            "deleted automatically. Select a check box near a file or a folder you want to delete "
            "and then click 'Delete' button.";
        SetDlgItemTextA(dialog, 1001, "Uninstall Completed");
        SetDlgItemTextA(dialog, 1012, "Finish");
        if (id == 161) {
            // In the compact dialog 1007 takes the place of 1002 and 1003, so those are hidden
            // before the text goes in.
            for (int i : {1002, 1003}) ShowWindow(GetDlgItem(dialog, i), SW_HIDE);
            SetDlgItemTextA(dialog, 1007, kLeftover);
        } else {
            SetDlgItemTextA(dialog, 1002, "Acme Editor have been succesfully removed from your computer.");
            SetDlgItemTextA(dialog, 1003, kLeftover);
        }
        // The leftover view swaps the progress label and bar for the tree and the two extra
        // buttons, all of which start hidden in the template.
        for (int i : {1004, 1023}) ShowWindow(GetDlgItem(dialog, i), SW_HIDE);
        for (int i : {1010, 1011, 1026}) ShowWindow(GetDlgItem(dialog, i), SW_SHOW);
        HWND tree = GetDlgItem(dialog, 1026);
        TVINSERTSTRUCTA item = {};
        item.hInsertAfter = TVI_LAST;
        item.item.mask = TVIF_TEXT;
        for (const char* path : {"C:\\Program Files\\Acme", "C:\\Documents and Settings\\All Users\\Acme"}) {
            // One insert structure is reused: hParent is reset to the root for each folder, then
            // set to the returned item for its file, and the folder is expanded so the file shows.
            item.hParent = TVI_ROOT;
            item.item.pszText = const_cast<char*>(path);
            HTREEITEM parent = reinterpret_cast<HTREEITEM>(
                SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
            item.hParent = parent;
            item.item.pszText = const_cast<char*>("settings.ini");
            SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
        }
    }
    // The caption goes on the frame when a page is shown, since pages have no caption of their
    // own.
    SetWindowTextA(frame ? frame : dialog, "Acme Editor Setup");
    DWORD end = GetTickCount() + ms;
    // Pumping messages keeps the windows painted for the screenshot; the short sleep stops the
    // loop from spinning.
    while (GetTickCount() < end) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(20);
    }
    DestroyWindow(dialog);
    if (frame) DestroyWindow(frame);
}

// The stub carries icon 100 in both sizes, and no dialog resources: its
// templates are packed data.
void CheckIcon(const char* path) {
    // Loaded as a data file, so its resources can be read without running any of its code.
    HMODULE stub = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    Expect(stub != nullptr, 100, 0, "the stub loads as data");
    if (!stub) return;
    for (int size : {32, 16}) {
        HICON icon = static_cast<HICON>(LoadImageA(stub, MAKEINTRESOURCEA(100), IMAGE_ICON, size, size, 0));
        Expect(icon != nullptr, 100, size, "icon of this size loads");
        if (!icon) continue;
        ICONINFO info = {};
        BITMAP bm = {};
        GetIconInfo(icon, &info);
        GetObjectA(info.hbmColor, sizeof bm, &bm);
        Expect(bm.bmWidth == size && bm.bmHeight == size, 100, size, "icon size");
        // The exact image exists: a 4-bit entry of that size in the group.
        HRSRC group = FindResourceA(stub, MAKEINTRESOURCEA(100), RT_GROUP_ICON);
        // LookupIconIdFromDirectoryEx picks the closest entry in the group, so the header check
        // below is what proves an exact match exists.
        int found = group ? LookupIconIdFromDirectoryEx(static_cast<PBYTE>(LockResource(
                                LoadResource(stub, group))), TRUE, size, size, 0) : 0;
        HRSRC image = found ? FindResourceA(stub, MAKEINTRESOURCEA(found), RT_ICON) : nullptr;
        const BITMAPINFOHEADER* header =
            image ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(stub, image))) : nullptr;
        // An icon image begins with a BITMAPINFOHEADER whose height counts both the colour and
        // mask bitmaps, hence twice the size.
        Expect(header && header->biWidth == size && header->biHeight == 2 * size && header->biBitCount == 4,
               100, size, "16-colour image of this size");
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    for (unsigned id : {129u, 141u, 142u, 200u})
        Expect(FindResourceA(stub, MAKEINTRESOURCEA(id), RT_DIALOG) == nullptr, id, 0, "not a resource");
    FreeLibrary(stub);
}

}  // namespace

int main(int argc, char** argv) {
    // The progress bar and tree view classes must be registered before any template that uses them
    // is created.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    // The rich edit class comes from this library; if it does not load, only a note is printed and
    // the checks go on.
    if (!LoadLibraryA("RichEd32.Dll")) printf("note: RichEd32.Dll did not load\n");
    // show runs no checks and exits 0; the time defaults to 3000 ms, and a fourth argument
    // leftover picks the uninstaller's leftover view.
    if (argc >= 3 && !strcmp(argv[1], "show")) {
        Show(strtoul(argv[2], nullptr, 10), argc >= 4 ? strtoul(argv[3], nullptr, 10) : 3000,
             argc >= 5 && !strcmp(argv[4], "leftover"));
        return 0;
    }
    // icon runs only the icon checks; any other arguments run every template check.
    if (argc >= 3 && !strcmp(argv[1], "icon")) CheckIcon(argv[2]);
    else CheckAll();
    printf("%d passed, %d failed\n", checksPassed, checksFailed);
    return checksFailed ? 1 : 0;
}
