// The program's entry point. The executable stores most of its code and
// read-only data deflated in its .twk section (tools/stub_pack.py packs it
// after the link); this inflates it into place, then starts the program.
// Everything here runs before that: see loader.h for what it may use.
#include <windows.h>
#include <stdint.h>
#include <string.h>
#include <zlib.h>
#include "heap.h"
#include "inflate.h"
#include "loader.h"
#include "startup.h"

struct PackInfo {
    uint32_t magic;          // lets the packer find this record
    uint32_t packedSize;     // 0: the section is stored as it runs
    uint32_t unpackedSize;
    uint32_t checksum;       // Adler-32 of the unpacked section
};

// Filled in by the packer.
extern "C" TW_LOADER_DATA const PackInfo twPackInfo = {0x4B505754, 0, 0, 0};

// Start of the packed section, from the linker script.
extern "C" uint8_t __twk_start[];

typedef uint32_t UnalignedU32 __attribute__((aligned(1), may_alias));

extern "C" TW_LOADER void __stdcall Entry() {
    const PackInfo* info = &twPackInfo;
    asm("" : "+r"(info));    // the values change after the link: never fold them
    if (uint32_t packed = info->packedSize) {
        uint8_t* code = __twk_start;
        // In a register, not folded into addresses: the packer's check lets
        // the loader name no address in the section but its start.
        asm("" : "+r"(code));
        uint32_t size = info->unpackedSize;
        DWORD protection;
        uint8_t* copy = HeapStart() ? static_cast<uint8_t*>(MemAllocate(packed)) : nullptr;
        // Writable while it is filled, executable after: never both at once.
        if (!copy || !VirtualProtect(code, size, PAGE_READWRITE, &protection))
            ExitProcess(kExitStartupFailed);
        // The packed bytes lie at the start of the section: inflate a copy of them.
        memcpy(copy, code, packed);
        int32_t produced = InflateToBuffer(copy, packed, code, size);
        MemRelease(copy);
        // The packer stores the operand of each E8/E9 byte (call, jmp) plus
        // its end offset: the targets of calls repeat and compress better.
        for (uint32_t i = 0; i + 5 <= size; ++i) {
            if ((code[i] & 0xFE) != 0xE8) continue;
            *reinterpret_cast<UnalignedU32*>(code + i + 1) -= i + 5;
            i += 4;
        }
        // Damage in the packed bytes ends the process before any of it runs.
        if (uint32_t(produced) != size || adler32(1, code, size) != info->checksum ||
            !VirtualProtect(code, size, PAGE_EXECUTE_READ, &protection))
            ExitProcess(kExitStartupFailed);
        FlushInstructionCache(GetCurrentProcess(), code, size);
    }
    StartProgram();
}
