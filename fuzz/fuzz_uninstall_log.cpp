// The uninstaller's reading of a log anyone may have edited: the header and
// its look, the walk from the last line to the first with every body line
// split into its kind and fields, the leftover folders made from the lines'
// paths, and the first line read as the uninstaller's command line.
#include <stdint.h>
#include <string.h>
#include <vector>
#include "heap.h"
#include "logreader.h"
#include "state.h"
#include "text.h"
#include "textlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g.splitFields) CreateStateLists();
    static TextList* folders = TextListCreate(5);
    TextListClear(folders);

    std::vector<char> text(data, data + size);
    text.push_back(0);
    const char* start = text.data();
    const char* end = static_cast<const char*>(memchr(start, '\n', size));
    std::vector<char> first(start, end ? end : start + size);
    first.push_back(0);
    char* argument = UninstallerArgument(first.data());
    if (IsLogPath(argument)) MemRelease(DefaultLogPath(argument));
    MemRelease(argument);

    char* body = ReadLogHeader(text.data());
    if (!body) return 0;
    int lines = 0, count = CountLogLines(body);
    for (char* cursor = LastLineFeed(body); cursor; ++lines) {
        char* line = TakeLastLine(body, &cursor);
        if (line < body || line > text.data() + size) __builtin_trap();
        const char* rest = nullptr;
        char kind = ParseLogLine(line, &rest);
        for (int i = 0; i < kSplitFieldCount; ++i) ParseNumber(SplitField(i));
        if (kind == 'a' && TextListCount(folders) < 64) TextListAppend(folders, rest);
    }
    if (lines != count) __builtin_trap();
    NormalizeLeftoverFolders(folders);
    return 0;
}
