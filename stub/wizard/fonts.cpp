/*
 * Checks whether a face name is installed by having GDI enumerate matching ANSI fonts on the
 * screen; the callback only sets a flag and stops.
 */
#include <windows.h>
#include <string.h>
#include "fonts.h"
#include "text.h"

static int CALLBACK NoteFont(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;   // the first font is enough
}

bool FontExists(const char* face) {
    LOGFONTA font;
    memset(&font, 0, sizeof font);   // ANSI_CHARSET (0), pitch and family 0
    size_t n = TextLength(face);
    // A name of 32 or more characters is cut to 31, so the zeroed last byte still ends lfFaceName.
    memcpy(font.lfFaceName, face, n < LF_FACESIZE ? n : LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExA(screen, &font, reinterpret_cast<FONTENUMPROCA>(NoteFont), LPARAM(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}
