// Variable and folder-macro expansion and field splitting over arbitrary
// definitions: the input is NUL-separated texts, name and value pairs for the
// variables and for two folder macros' paths, the last text the one expanded.
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>
#include "folders.h"
#include "heap.h"
#include "state.h"
#include "text.h"
#include "textlist.h"
#include "variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g.variableNames) CreateStateLists();
    TextListClear(g.variableNames);
    TextListClear(g.variableValues);
    TextListClear(g.folderMacroValues);

    std::vector<std::string> texts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i]) texts.back() += char(data[i]);
        else texts.emplace_back();
    }
    const std::string& text = texts.back();
    size_t pairs = (texts.size() - 1) / 2;
    for (size_t i = 0; i < pairs; ++i) {
        const char* name = texts[2 * i].c_str();
        const char* value = texts[2 * i + 1].c_str();
        if (i % 3 == 2) TextListSetAt(g.folderMacroValues, int(uint8_t(name[0]) % kFolderMacroCount), value);
        else if (i % 3 == 1) SetVariable(name, value);
        else AppendVariable(name, value);
    }
    MemRelease(ExpandFolderMacros(text.c_str()));
    char* expanded = ExpandVariables(text.c_str());
    SplitFields(expanded, false);
    SplitFields(expanded, true);
    for (int i = 0; i < kSplitFieldCount; ++i) SplitFieldNumber(i, 1);
    MemRelease(expanded);
    return 0;
}
