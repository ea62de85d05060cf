// Dialog templates of the wizard, built into the program.
#pragma once
#include <windows.h>

// The template with that resource number, or null for an unknown one.
const DLGTEMPLATE* DialogTemplate(unsigned id);
