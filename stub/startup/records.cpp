#include "records.h"
#include "state.h"

void RecordHandler(int32_t type, const uint8_t* data, uint32_t length) {
    // Each record type is stored by its handler as the script grows; a type
    // this program does not know is skipped.
    (void)type;
    (void)data;
    (void)length;
}

bool WalkScript() {
    uint32_t cursor = uint32_t(g.scriptCursor - g.scriptBuffer);
    for (;;) {
        int32_t type;
        const uint8_t* data;
        uint32_t length;
        RecordStep step = ReadScriptRecord(g.scriptBuffer, g.scriptSize, &cursor, &type, &data, &length);
        g.scriptCursor = g.scriptBuffer + cursor;
        if (step != kRecordItem) return step == kRecordEnd;
        RecordHandler(type, data, length);
    }
}
