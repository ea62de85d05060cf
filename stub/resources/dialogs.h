#pragma once
#include <windows.h>

// The dialog template of a resource id, or null for an unknown id.
const DLGTEMPLATE* DialogTemplate(unsigned id);
