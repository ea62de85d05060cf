# The stub's Windows-side start-up and system code, linked into the check
# programs below with the normal C runtime.
set(STUB_SYSTEM_CHECK_SOURCES
  stub/startup/access.cpp stub/startup/heap_win32.cpp stub/startup/text_win32.cpp
  stub/startup/messages.cpp stub/startup/state.cpp stub/startup/text.cpp
  stub/startup/textlist.cpp stub/startup/paths.cpp stub/startup/format.cpp
  stub/system/files.cpp stub/system/libraries.cpp stub/system/probes.cpp
  stub/system/detection.cpp stub/system/folders.cpp stub/system/foldertable.cpp
  stub/system/registry.cpp stub/system/rootkeys.cpp stub/system/privileges.cpp)

function(add_system_check_program name)
  add_executable(${name} ${ARGN} tests/win32/version.rc ${STUB_SYSTEM_CHECK_SOURCES})
  target_include_directories(${name} PRIVATE stub/startup stub/system stub/engine tests/win32)
  target_compile_definitions(${name} PRIVATE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0501 NOMINMAX)
  target_compile_options(${name} PRIVATE -Wno-cast-function-type)
  target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  target_link_libraries(${name} PRIVATE advapi32 shell32 comctl32 ole32)
  set_target_properties(${name} PROPERTIES SUFFIX ".exe")
endfunction()

# Checks of the stub's Windows-side code, run under Wine by the end-to-end suite.
add_system_check_program(stub-system-checks tests/win32/system_test.cpp)

# Checks of the system services (registry, file probes, folder macros, probes,
# privileges and restart), with a stand-in Access program for the Access probe.
add_system_check_program(stub-services-checks tests/win32/services_test.cpp)

add_executable(tw-fake-msaccess tests/win32/fake_access.cpp tests/win32/fake_access.rc)
target_link_options(tw-fake-msaccess PRIVATE -static -static-libgcc -s)
set_target_properties(tw-fake-msaccess PROPERTIES SUFFIX ".exe")

# Runs a program without the Administrators group, for the administrator demand.
add_executable(tw-run-restricted tests/win32/restricted_run.cpp)
target_compile_definitions(tw-run-restricted PRIVATE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0501)
target_link_options(tw-run-restricted PRIVATE -static -static-libgcc -static-libstdc++ -s)
target_link_libraries(tw-run-restricted PRIVATE advapi32)
set_target_properties(tw-run-restricted PROPERTIES SUFFIX ".exe")

# Checks of the record handlers' Windows side (fonts, registry look-up).
add_executable(stub-records-checks
  tests/win32/records_checks.cpp
  stub/startup/records.cpp stub/startup/records_win32.cpp stub/startup/variables.cpp
  stub/startup/package.cpp stub/startup/texts.cpp stub/engine/launch.cpp stub/wizard/fonts.cpp
  stub/startup/heap_win32.cpp stub/startup/text_win32.cpp stub/startup/state.cpp
  stub/startup/text.cpp stub/startup/textlist.cpp stub/startup/paths.cpp
  stub/system/foldertable.cpp stub/system/registry.cpp stub/system/rootkeys.cpp
  stub/system/libraries.cpp stub/system/probes.cpp stub/system/detection.cpp stub/system/folders.cpp
  stub/system/privileges.cpp stub/system/files.cpp stub/startup/access.cpp stub/startup/messages.cpp
  stub/startup/format.cpp)
target_include_directories(stub-records-checks PRIVATE stub/startup stub/system stub/engine
  stub/wizard tests/win32)
target_compile_definitions(stub-records-checks PRIVATE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0501 NOMINMAX)
target_link_options(stub-records-checks PRIVATE -static -static-libgcc -static-libstdc++)
target_link_libraries(stub-records-checks PRIVATE advapi32 gdi32 shell32 ole32 comctl32)
set_target_properties(stub-records-checks PROPERTIES SUFFIX ".exe")

# Checks of the install engine's actions: shortcuts, registry values, INI
# entries, associations, shared-file counts, DLL calls and launches, with a
# DLL of cdecl and stdcall functions and a program that notes how it started.
add_executable(stub-actions-checks
  tests/win32/actions_checks.cpp
  stub/engine/shortcuts.cpp stub/engine/registry_entries.cpp stub/engine/shared.cpp
  stub/engine/launch.cpp stub/engine/entries.cpp
  stub/startup/records.cpp stub/startup/records_win32.cpp stub/startup/variables.cpp
  stub/startup/package.cpp stub/startup/texts.cpp stub/wizard/fonts.cpp
  stub/startup/heap_win32.cpp stub/startup/text_win32.cpp stub/startup/state.cpp
  stub/startup/text.cpp stub/startup/textlist.cpp stub/startup/paths.cpp stub/startup/format.cpp
  stub/startup/messages.cpp stub/startup/access.cpp
  stub/system/files.cpp stub/system/libraries.cpp stub/system/probes.cpp
  stub/system/detection.cpp stub/system/folders.cpp stub/system/foldertable.cpp
  stub/system/registry.cpp stub/system/rootkeys.cpp stub/system/privileges.cpp)
target_include_directories(stub-actions-checks PRIVATE stub/startup stub/system stub/engine
  stub/wizard tests/win32)
target_compile_definitions(stub-actions-checks PRIVATE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0600 NOMINMAX)
# The stub's own code generation: no frame pointer, so that a call that left
# the stack pointer moved would not go unnoticed.
target_compile_options(stub-actions-checks PRIVATE -Wno-cast-function-type -Os -fomit-frame-pointer)
target_link_options(stub-actions-checks PRIVATE -static -static-libgcc -static-libstdc++)
target_link_libraries(stub-actions-checks PRIVATE advapi32 gdi32 shell32 ole32 comctl32 uuid)
set_target_properties(stub-actions-checks PROPERTIES SUFFIX ".exe")

add_library(tw-calls SHARED tests/win32/calls_dll.cpp)
target_compile_options(tw-calls PRIVATE -fno-omit-frame-pointer)
target_link_options(tw-calls PRIVATE -static -static-libgcc -static-libstdc++ -s -Wl,--kill-at)
target_link_libraries(tw-calls PRIVATE ole32)
set_target_properties(tw-calls PROPERTIES PREFIX "" SUFFIX ".dll" RUNTIME_OUTPUT_DIRECTORY ${TARNWICK_BIN_DIR})

add_executable(tw-marker WIN32 tests/win32/marker.cpp)
target_link_options(tw-marker PRIVATE -static -static-libgcc -s)
set_target_properties(tw-marker PROPERTIES SUFFIX ".exe")

# Holds files open without write sharing, for the installs over files in use.
add_executable(tw-hold-file tests/win32/hold_file.cpp)
target_link_options(tw-hold-file PRIVATE -static -static-libgcc -s)
set_target_properties(tw-hold-file PROPERTIES SUFFIX ".exe")

# Checks of the wizard's background window and destination folder logic.
add_system_check_program(stub-wizard-checks tests/win32/wizard_checks.cpp tests/win32/wizard_checks.rc
  stub/wizard/folder.cpp stub/wizard/background.cpp stub/wizard/look.cpp
  stub/wizard/caption.cpp stub/wizard/destination.cpp
  stub/startup/variables.cpp stub/startup/texts.cpp)
target_include_directories(stub-wizard-checks PRIVATE stub/wizard)
target_link_libraries(stub-wizard-checks PRIVATE gdi32)

# Checks of the dialog templates: the generated source the stub links.
add_executable(stub-templates-checks tests/win32/templates_checks.cpp ${STUB_DIALOG_SOURCE})
add_dependencies(stub-templates-checks stub_dialogs)
target_include_directories(stub-templates-checks PRIVATE stub/resources tests/win32)
target_compile_definitions(stub-templates-checks PRIVATE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0501 NOMINMAX)
target_link_options(stub-templates-checks PRIVATE -static -static-libgcc -static-libstdc++)
target_link_libraries(stub-templates-checks PRIVATE comctl32 gdi32)
set_target_properties(stub-templates-checks PROPERTIES SUFFIX ".exe")
