/*
 * Maps a language and a text group to its table in the shared state g, and looks texts up in the
 * current language.
 */
#include "texts.h"
#include "state.h"

TextList* TextTable(uint32_t language, uint32_t group) {
    if (language >= uint32_t(kLanguageSlots)) return nullptr;
    if (group < uint32_t(kPageCount)) return g.pages[group].texts[language];
    if (group == kGeneralGroup) return g.generalMessages[language];
    if (group == kErrorGroup) return g.errorMessages[language];
    if (group == kButtonGroup) return g.buttonCaptions[language];
    return nullptr;
}

const char* LookupText(uint32_t group, uint32_t index) {
    // A missing table and an out-of-range index both give null here.
    return TextListGetAt(TextTable(g.currentLanguage, group), int(index));
}
