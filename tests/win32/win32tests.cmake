# Checks of the stub's Windows-side code, run under Wine by the end-to-end suite.
add_executable(stub-system-checks
  tests/win32/system_test.cpp tests/win32/version.rc
  stub/startup/access.cpp stub/startup/heap_win32.cpp stub/startup/text_win32.cpp
  stub/startup/messages.cpp stub/startup/state.cpp stub/startup/text.cpp
  stub/startup/textlist.cpp stub/startup/paths.cpp stub/startup/format.cpp
  stub/system/files.cpp stub/system/libraries.cpp stub/system/probes.cpp)
target_include_directories(stub-system-checks PRIVATE stub/startup stub/system stub/engine tests/win32)
target_compile_definitions(stub-system-checks PRIVATE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0501 NOMINMAX)
target_compile_options(stub-system-checks PRIVATE -Wno-cast-function-type)
target_link_options(stub-system-checks PRIVATE -static -static-libgcc -static-libstdc++)
target_link_libraries(stub-system-checks PRIVATE advapi32 shell32 comctl32)
set_target_properties(stub-system-checks PROPERTIES SUFFIX ".exe")
