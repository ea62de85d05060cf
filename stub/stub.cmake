# The stub: a 32-bit GUI program with no C runtime, its own entry point and
# zlib linked statically. It must stay below 64 KiB because the package offset
# that follows it is a 16-bit field.

# The dialog templates: compiled by windres, then turned by
# tools/dialog_templates.py into a source of arrays, so that they are packed
# with the code instead of sitting uncompressed among the resources. The
# check programs link the same source (STUB_DIALOG_SOURCE).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(STUB_DIALOG_RES ${CMAKE_BINARY_DIR}/generated/dialogs.res)
set(STUB_DIALOG_SOURCE ${CMAKE_BINARY_DIR}/generated/dialogs.cpp)
add_custom_command(OUTPUT ${STUB_DIALOG_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_RC_COMPILER} -O res ${CMAKE_SOURCE_DIR}/stub/resources/dialogs.rc
          -o ${STUB_DIALOG_RES}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/dialog_templates.py
          ${STUB_DIALOG_RES} ${STUB_DIALOG_SOURCE}
  DEPENDS ${CMAKE_SOURCE_DIR}/stub/resources/dialogs.rc
          ${CMAKE_SOURCE_DIR}/tools/dialog_templates.py
  COMMENT "Dialog templates" VERBATIM)
# One target makes the source, so that the stub and the check program do not
# both run the command at the same time.
add_custom_target(stub_dialogs DEPENDS ${STUB_DIALOG_SOURCE})

set(STUB_SOURCES
  ${TARNWICK_PORTABLE_SOURCES}
  stub/startup/crt.cpp
  stub/startup/heap_win32.cpp
  stub/startup/text_win32.cpp
  stub/startup/unpack.cpp
  stub/startup/main.cpp
  stub/startup/integrity.cpp
  stub/startup/messages.cpp
  stub/startup/access.cpp
  stub/startup/records_win32.cpp
  stub/engine/launch.cpp
  stub/engine/install.cpp
  stub/engine/extract.cpp
  stub/engine/reboot.cpp
  stub/engine/shortcuts.cpp
  stub/engine/registry_entries.cpp
  stub/engine/shared.cpp
  stub/wizard/fonts.cpp
  stub/wizard/look.cpp
  stub/wizard/frame.cpp
  stub/wizard/pages.cpp
  stub/wizard/folder.cpp
  stub/wizard/background.cpp
  stub/wizard/question.cpp
  stub/system/libraries.cpp
  stub/system/probes.cpp
  stub/system/files.cpp
  stub/system/folders.cpp
  stub/system/registry.cpp
  stub/system/privileges.cpp
  stub/uninstall/uninstaller.cpp
  stub/uninstall/dialog.cpp
  stub/uninstall/leftovers.cpp
  stub/resources/stub.rc
  ${STUB_DIALOG_SOURCE}
)

# zlib's objects carry unwind tables the stub never uses; drop them.
set(STUB_ZLIB ${CMAKE_BINARY_DIR}/libz-stub.a)
find_file(MINGW_LIBZ libz.a PATHS /usr/i686-w64-mingw32/lib NO_DEFAULT_PATH REQUIRED)
add_custom_command(OUTPUT ${STUB_ZLIB}
  COMMAND i686-w64-mingw32-objcopy --remove-section=.eh_frame ${MINGW_LIBZ} ${STUB_ZLIB}
  DEPENDS ${MINGW_LIBZ} VERBATIM)
add_custom_target(stub_zlib DEPENDS ${STUB_ZLIB})

# Fewer sections, less padding: read-only data goes with the code, the
# writable data into the import table's section. The code that runs before
# unpacking (the loader and the archives it uses) stays in .text, the rest
# goes to .twk, which is packed after the link.
set(STUB_LINKER_SCRIPT ${CMAKE_BINARY_DIR}/stub.ld)
get_filename_component(STUB_ZLIB_NAME ${STUB_ZLIB} NAME)
add_custom_command(OUTPUT ${STUB_LINKER_SCRIPT}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/stub_linker_script.py
          i686-w64-mingw32-ld ${STUB_LINKER_SCRIPT} ${STUB_ZLIB_NAME} libgcc.a
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/stub_linker_script.py VERBATIM)
add_custom_target(stub_linker_script DEPENDS ${STUB_LINKER_SCRIPT})

set(TARNWICK_STUB_OPT -Oz -flto CACHE STRING "Optimisation flags of the stub")
separate_arguments(TARNWICK_STUB_OPT)
add_executable(tarnwick-stub WIN32 ${STUB_SOURCES})
set_source_files_properties(stub/resources/stub.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/stub/resources/stub.manifest;${CMAKE_SOURCE_DIR}/stub/resources/tarnwick.ico")
add_dependencies(tarnwick-stub stub_zlib stub_linker_script stub_dialogs)
target_include_directories(tarnwick-stub PRIVATE stub/startup stub/system stub/engine
  stub/wizard stub/uninstall stub/resources)
target_compile_definitions(tarnwick-stub PRIVATE TARNWICK_STUB WIN32_LEAN_AND_MEAN
  _WIN32_WINNT=0x0501 WINVER=0x0501 NOMINMAX)
# Code generation flags; link-time optimisation needs them again at the link.
set(STUB_CODEGEN_FLAGS ${TARNWICK_STUB_OPT} -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
  -ffunction-sections -fno-ident -fomit-frame-pointer -malign-data=abi
  -mpreferred-stack-boundary=2 -ffat-lto-objects
  # API arguments are pushed rather than stored: smaller calls. Without stack
  # probes no frame may reach the 4 KiB guard page, so a larger one fails the build.
  -mno-stack-arg-probe -mno-accumulate-outgoing-args -Werror=frame-larger-than=3072)
target_compile_options(tarnwick-stub PRIVATE
  $<$<COMPILE_LANGUAGE:CXX>:-std=c++17 ${STUB_CODEGEN_FLAGS}
    -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -Wno-cast-function-type>)
set(STUB_MAP ${CMAKE_BINARY_DIR}/tarnwick-stub.map)
target_link_options(tarnwick-stub PRIVATE ${STUB_CODEGEN_FLAGS}
  -nostdlib -nostartfiles -Wl,-T,${STUB_LINKER_SCRIPT} -Wl,-e,_Entry@0 -Wl,--gc-sections -s
  -Wl,--disable-reloc-section -Wl,--no-seh -Wl,-Map,${STUB_MAP})
target_link_libraries(tarnwick-stub PRIVATE ${STUB_ZLIB}
  kernel32 user32 gdi32 advapi32 shell32 ole32 comctl32 gcc)
set_target_properties(tarnwick-stub PROPERTIES SUFFIX ".exe" LINK_DEPENDS "${STUB_ZLIB};${STUB_LINKER_SCRIPT}")

# Pack .twk (keeping the linker's output beside the map), then print the size
# and the ledger of what each piece costs; either step fails (and removes the
# executable) on a fault, the ledger when the stub reaches 64 KiB.
set(STUB_UNPACKED ${CMAKE_BINARY_DIR}/tarnwick-stub-unpacked.exe)
add_custom_command(TARGET tarnwick-stub POST_BUILD
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/stub_pack.py
          $<TARGET_FILE:tarnwick-stub> ${STUB_MAP} ${STUB_UNPACKED} ${CMAKE_OBJDUMP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/stub_size.py
          $<TARGET_FILE:tarnwick-stub> ${STUB_MAP}
          ${CMAKE_BINARY_DIR}/CMakeFiles/tarnwick-stub.dir ${STUB_UNPACKED}
  VERBATIM)
