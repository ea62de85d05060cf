// The dialog templates of stub/resources/dialogs.rc. They are compiled into
// the program's packed data rather than its resources; use them with
// CreateDialogIndirectParamA / DialogBoxIndirectParamA.
#pragma once
#include <windows.h>

// The template with this dialog id, or null when there is none.
const DLGTEMPLATE* DialogTemplate(unsigned id);
