# Win32 programs for the end-to-end tests: the driver that runs a program and
# answers its windows, a small GUI program for the driver's own tests, a DLL
# to plant under system library names and a careless loader to show that
# planting works.
set(TW_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TW_TEST_FLAGS -std=c++17 -O2 -Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
set(TW_TEST_LINK -static -static-libgcc -static-libstdc++ -s)

add_executable(twdriver ${TW_TEST_DIR}/twdriver.cpp)
target_compile_options(twdriver PRIVATE ${TW_TEST_FLAGS})
target_compile_definitions(twdriver PRIVATE UNICODE _UNICODE _WIN32_WINNT=0x0601)
target_link_options(twdriver PRIVATE ${TW_TEST_LINK})
target_link_libraries(twdriver PRIVATE user32 gdi32 shell32)
set_target_properties(twdriver PROPERTIES SUFFIX ".exe")

add_executable(twselftest WIN32 ${TW_TEST_DIR}/selftest.cpp ${TW_TEST_DIR}/selftest.rc)
target_compile_options(twselftest PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${TW_TEST_FLAGS}>)
target_link_options(twselftest PRIVATE ${TW_TEST_LINK})
target_link_libraries(twselftest PRIVATE user32)
set_target_properties(twselftest PROPERTIES SUFFIX ".exe")

add_executable(naive_loader ${TW_TEST_DIR}/naive_loader.cpp)
target_compile_options(naive_loader PRIVATE ${TW_TEST_FLAGS})
target_link_options(naive_loader PRIVATE ${TW_TEST_LINK})
target_link_libraries(naive_loader PRIVATE version)
set_target_properties(naive_loader PROPERTIES SUFFIX ".exe")

# The planted copies go to a folder of their own so that they never sit
# beside the programs in build/bin.
foreach(name riched32 version comctl32 ddraw dinput d3d8 d3d9)
  add_library(planted_${name} SHARED ${TW_TEST_DIR}/planted.cpp)
  target_compile_options(planted_${name} PRIVATE ${TW_TEST_FLAGS})
  target_link_options(planted_${name} PRIVATE ${TW_TEST_LINK} -Wl,--kill-at)
  target_link_libraries(planted_${name} PRIVATE user32)
  set_target_properties(planted_${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} SUFFIX ".dll"
    RUNTIME_OUTPUT_DIRECTORY ${TARNWICK_BIN_DIR}/planted)
  foreach(cfg DEBUG RELEASE MINSIZEREL RELWITHDEBINFO)
    set_target_properties(planted_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY_${cfg} ${TARNWICK_BIN_DIR}/planted)
  endforeach()
endforeach()
