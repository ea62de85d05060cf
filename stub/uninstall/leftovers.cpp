// The leftover view of the uninstaller's dialog: the folders the replay
// could not remove, in a tree with check boxes (control 1026) whose items
// are read from the disk when first expanded, Select all, and Delete.
//
// An item's text is the full path for a top-level folder and the bare name
// below; its parameter is its kind: 1 folder, 2 file, 0 the empty
// placeholder child that gives a folder with content its expand button.
#include "dialog.h"
#include <shellapi.h>
#include "files.h"
#include "heap.h"
#include "logreader.h"
#include "look.h"
#include "messages.h"
#include "paths.h"
#include "state.h"
#include "text.h"
#include "textlist.h"
#include "texts.h"

namespace {

enum ItemKind { kPlaceholder = 0, kFolder = 1, kFile = 2 };

const char kLeftoverSentence[] =
    "Some folders contain files which was not created by this installation and can not be deleted "
    "automatically. Select a check box near a file or a folder you want to delete and then click "
    "'Delete' button.";

HWND TreeOf(HWND dialog) { return GetDlgItem(dialog, 1026); }

// The first child of item (of the root for null), and the next sibling.
HTREEITEM FirstChild(HWND tree, HTREEITEM item) { return TreeView_GetChild(tree, item); }
HTREEITEM NextSibling(HWND tree, HTREEITEM item) { return TreeView_GetNextSibling(tree, item); }

// 1 checked, 0 unchecked.
int CheckState(HWND tree, HTREEITEM item) {
    return int(TreeView_GetItemState(tree, item, TVIS_STATEIMAGEMASK) >> 12) - 1;
}

void SetCheck(HWND tree, HTREEITEM item, int checked) {
    TVITEMA data = {};
    data.mask = TVIF_STATE;
    data.hItem = item;
    data.stateMask = TVIS_STATEIMAGEMASK;
    data.state = INDEXTOSTATEIMAGEMASK(checked + 1);
    TreeView_SetItem(tree, &data);
}

// The item's kind; with text, its text is read into g.scratch.
int ReadItem(HWND tree, HTREEITEM item, bool text) {
    TVITEMA data = {};
    data.mask = TVIF_PARAM | (text ? TVIF_TEXT : 0);
    data.hItem = item;
    data.pszText = g.scratch;
    data.cchTextMax = kTextBufferSize;
    g.scratch[0] = 0;
    TreeView_GetItem(tree, &data);
    return int(data.lParam);
}

HTREEITEM InsertItem(HWND tree, HTREEITEM parent, const char* text, int image, int openImage, int kind,
                     int checked) {
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    TVITEMA& item = insert.item;
    item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    item.pszText = const_cast<char*>(text);
    item.iImage = image;
    item.iSelectedImage = openImage;
    item.lParam = kind;
    item.stateMask = TVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked + 1);
    return TreeView_InsertItem(tree, &insert);
}

int ShellIcon(const char* path, UINT flags) {
    SHFILEINFOA info = {};
    SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | flags);
    return info.iIcon;
}

// A file or folder as the last child of parent (null: the root), with its
// shell icon and, when selected, its open icon.
HTREEITEM AddTreeItem(HWND tree, const char* path, HTREEITEM parent, int kind, int checked) {
    return InsertItem(tree, parent, parent ? FileNamePart(path) : path, ShellIcon(path, 0),
                      ShellIcon(path, SHGFI_OPENICON), kind, checked);
}

void AddPlaceholder(HWND tree, HTREEITEM folder) { InsertItem(tree, folder, "", 0, 0, kPlaceholder, 0); }

// The full path of an item: its ancestors' texts and its own (new text).
char* GetTreeItemPath(HWND tree, HTREEITEM item) {
    HTREEITEM parent = TreeView_GetParent(tree, item);
    char* folder = parent ? GetTreeItemPath(tree, parent) : nullptr;
    ReadItem(tree, item, true);
    char* path = folder ? JoinPath(folder, g.scratch) : CopyText(g.scratch);
    MemRelease(folder);
    return path;
}

void Redraw(HWND tree, bool on) { SendMessageA(tree, WM_SETREDRAW, on, 0); }

// Fills a folder item from the disk: subfolders first, then (withFiles)
// files, each sorted by name, all in the item's check state. Files that are
// to be deleted at the restart are left out.
void ExpandTreeFolder(HWND tree, HTREEITEM item, bool withFiles) {
    int checked = CheckState(tree, item);
    while (HTREEITEM child = FirstChild(tree, item)) TreeView_DeleteItem(tree, child);
    char* folder = GetTreeItemPath(tree, item);
    char* pattern = JoinPath(folder, "*");
    TextList* lists[2] = {TextListCreate(5), TextListCreate(5)};   // folders, files
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const char* name = found.cFileName;
            bool isFile = !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
            if (!isFile && name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]))) continue;
            char* path = JoinPath(folder, name);
            if (!isFile || TextListFind(g.rebootDeletions, path, 0, 0) < 0) TextListAppend(lists[isFile], path);
            MemRelease(path);
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    for (int isFile = 0; isFile < 2; ++isFile) {
        TextList* list = lists[isFile];
        TextListSort(list, kCompareText);
        for (int i = 0; (!isFile || withFiles) && i < TextListCount(list); ++i) {
            const char* path = TextListGetAt(list, i);
            HTREEITEM added = AddTreeItem(tree, path, item, isFile ? kFile : kFolder, checked);
            if (!isFile && !IsFolderEmpty(path, withFiles)) AddPlaceholder(tree, added);
        }
        TextListDestroy(list);
    }
    MemRelease(pattern);
    MemRelease(folder);
}

// Checks every descendant of item (null: the whole tree), and item itself
// with include.
void CheckSubtree(HWND tree, HTREEITEM item, bool include) {
    if (include) SetCheck(tree, item, 1);
    for (HTREEITEM child = FirstChild(tree, item); child; child = NextSibling(tree, child))
        CheckSubtree(tree, child, true);
}

// Whether a descendant of item other than excluded is checked (the
// excluded item's own descendants count).
bool AnyItemChecked(HWND tree, HTREEITEM item, HTREEITEM excluded) {
    for (HTREEITEM child = FirstChild(tree, item); child; child = NextSibling(tree, child))
        if ((child != excluded && CheckState(tree, child) == 1) || AnyItemChecked(tree, child, excluded)) return true;
    return false;
}

// Deletes what is checked below item: a checked folder with everything in
// it, a checked file (read-only ones after a question), and looks into the
// unchecked folders. Every checked item leaves the tree, deleted or not.
void DeleteCheckedItems(HWND tree, HTREEITEM item) {
    for (HTREEITEM child = FirstChild(tree, item), next; child; child = next) {
        next = NextSibling(tree, child);
        int kind = ReadItem(tree, child, false);
        if (kind == kPlaceholder) continue;
        if (!CheckState(tree, child)) {
            if (kind == kFolder) DeleteCheckedItems(tree, child);
            continue;
        }
        char* path = GetTreeItemPath(tree, child);
        DWORD attributes = GetFileAttributesA(path);
        if (kind == kFolder) {
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            DeleteFolderTree(path);
        } else if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
                   ShowMessage(nullptr, "Deleting File", "The file %s \nis a read-only file. Delete anyway?", path,
                               nullptr, nullptr, MB_YESNO | MB_ICONEXCLAMATION) != IDNO) {
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path);
        }
        MemRelease(path);
        TreeView_DeleteItem(tree, child);
    }
}

// A click on an item's check box, before the tree flips it: checking an
// item checks everything below it; unchecking one unchecks its ancestors
// (and the first child of a collapsed folder). Delete is enabled while
// anything is checked.
void ToggleCheck(HWND dialog, HWND tree, HTREEITEM item) {
    HWND deleteButton = GetDlgItem(dialog, 1011);
    Redraw(tree, false);
    if (!CheckState(tree, item)) {
        CheckSubtree(tree, item, false);
        EnableWindow(deleteButton, TRUE);
    } else {
        for (HTREEITEM parent = item; (parent = TreeView_GetParent(tree, parent));) SetCheck(tree, parent, 0);
        HTREEITEM child = FirstChild(tree, item);
        if (child && !(TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED)) SetCheck(tree, child, 0);
        if (!AnyItemChecked(tree, nullptr, item)) EnableWindow(deleteButton, FALSE);
    }
    Redraw(tree, true);
}

void ShowControls(HWND dialog, const uint16_t* ids, int show) {
    for (; *ids; ++ids) ShowWindow(GetDlgItem(dialog, *ids), show);
}

void SetLabel(HWND dialog, int id, const char* text) {
    SetDlgItemTextA(dialog, id, text);
    InvalidateBehind(GetDlgItem(dialog, id), true);
}

}  // namespace

void ShowLeftoverView(HWND dialog) {
    HWND tree = TreeOf(dialog);
    SetDlgItemTextA(dialog, 1012, "Finish");
    SetLabel(dialog, 1001, "Uninstall Completed");
    if (g.layoutOffset) {
        static const uint16_t kReplayLabels[] = {1002, 1003, 0};
        ShowControls(dialog, kReplayLabels, SW_HIDE);
        SetLabel(dialog, 1007, kLeftoverSentence);
    } else {
        FormatText(g.scratch, kTextBufferSize, "%s have been succesfully removed from your computer.",
                   LookupText(kUninstallGroup, 9));
        SetLabel(dialog, 1002, g.scratch);
        SetLabel(dialog, 1003, kLeftoverSentence);
    }
    static const uint16_t kReplayControls[] = {1004, 1023, 0};
    static const uint16_t kLeftoverControls[] = {1010, 1011, 1026, 0};
    ShowControls(dialog, kReplayControls, SW_HIDE);
    ShowControls(dialog, kLeftoverControls, SW_SHOW);
    SetFocus(tree);

    SHFILEINFOA info;
    TreeView_SetImageList(tree, SHGetFileInfoA("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON),
                          TVSIL_NORMAL);
    NormalizeLeftoverFolders(g.leftoverFolders);
    Redraw(tree, false);
    for (int i = 0; i < TextListCount(g.leftoverFolders); ++i) {
        const char* folder = TextListGetAt(g.leftoverFolders, i);
        HTREEITEM item = AddTreeItem(tree, folder, nullptr, kFolder, 0);
        if (!IsFolderEmpty(folder, true)) AddPlaceholder(tree, item);
    }
    Redraw(tree, true);
}

void OnLeftoverTreeNotify(HWND dialog, const NMHDR* header) {
    if (header->idFrom != 1026) return;
    HWND tree = header->hwndFrom;
    const NMTREEVIEWA* view = reinterpret_cast<const NMTREEVIEWA*>(header);
    switch (header->code) {
    case NM_CLICK: {
        DWORD position = GetMessagePos();
        TVHITTESTINFO hit = {};
        hit.pt.x = short(LOWORD(position));
        hit.pt.y = short(HIWORD(position));
        ScreenToClient(tree, &hit.pt);
        if (TreeView_HitTest(tree, &hit) && (hit.flags & TVHT_ONITEMSTATEICON)) ToggleCheck(dialog, tree, hit.hItem);
        break;
    }
    case TVN_ITEMEXPANDEDA:
    case TVN_ITEMEXPANDEDW:
        if (view->itemNew.state & TVIS_EXPANDED) {
            // The first expansion replaces the placeholder by the content.
            Redraw(tree, false);
            HTREEITEM child = FirstChild(tree, view->itemNew.hItem);
            if (child) ReadItem(tree, child, true);
            if (!child || !g.scratch[0]) ExpandTreeFolder(tree, view->itemNew.hItem, true);
            Redraw(tree, true);
        }
        break;
    }
}

void SelectAllLeftovers(HWND dialog) {
    HWND tree = TreeOf(dialog);
    Redraw(tree, false);
    CheckSubtree(tree, nullptr, false);
    Redraw(tree, true);
    EnableWindow(GetDlgItem(dialog, 1011), TRUE);
}

void DeleteSelectedLeftovers(HWND dialog) {
    if (ShowMessage(dialog, "Confirm Operation", "Are you sure you want to delete all selected files and folders?",
                    nullptr, nullptr, nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DeleteCheckedItems(TreeOf(dialog), nullptr);
    EnableWindow(GetDlgItem(dialog, 1011), FALSE);
}
