// Interim: the templates as plain resources until the generated ones arrive.
#include "dialogs.h"

const DLGTEMPLATE* DialogTemplate(unsigned id) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));
    return found ? static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(nullptr, found))) : nullptr;
}
