// The three-way question dialog.
#include <windows.h>
#include "dialogs.h"
#include "question.h"
#include "state.h"

namespace {

struct Question {
    const char* caption;
    const char* text;
};

INT_PTR CALLBACK QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // lParam is QuestionDialog's local Question. It lives until the modal dialog returns.
        const Question* question = reinterpret_cast<const Question*>(lParam);
        SetWindowTextA(dialog, question->caption);
        SetDlgItemTextA(dialog, 1001, question->text);
        SendDlgItemMessageA(dialog, 1002, STM_SETIMAGE, IMAGE_ICON, LPARAM(LoadIconA(nullptr, IDI_QUESTION)));
        return TRUE;
    }
    if (message == WM_COMMAND) {
        // Yes (and Enter), Yes To All, No (and Escape or Close).
        static const WORD kCommands[] = {IDOK, 1011, IDCANCEL};
        for (int i = 0; i < 3; ++i)
            if (LOWORD(wParam) == kCommands[i]) EndDialog(dialog, i + 1);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int QuestionDialog(void* owner, const char* caption, const char* text) {
    Question question = {caption, text};
    // DialogBoxIndirectParamA blocks until EndDialog runs and returns its value. It returns -1
    // when the dialog cannot be created, which matches no answer.
    return int(DialogBoxIndirectParamA(static_cast<HINSTANCE>(g.moduleInstance), DialogTemplate(200),
                                       static_cast<HWND>(owner), QuestionProc, LPARAM(&question)));
}
