// Temporary: the dialog templates come with another branch; until it is
// merged no template exists.
#include "dialogs.h"

static const DLGTEMPLATE* volatile none;
const DLGTEMPLATE* DialogTemplate(unsigned) { return none; }
