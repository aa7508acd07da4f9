# Helpers shared by the module folders.
#
#   dun_library(name SOURCES ... [LIBS ...])     a static library of a module
#   dun_test(label exe [SHARDS n] [DESKTOP] SOURCES ... [LIBS ...])
#                                                a GoogleTest executable; its ctest tests carry the module label: one,
#                                                or with SHARDS n tests exe/0 ... exe/n-1 that each run every n-th
#                                                case (the target property DUN_TESTS lists them); DESKTOP: its tests
#                                                use windows whatever the label
#   dun_native_test(label exe)                   registers (in the main build) a test built by the native build
#   dun_program_test(label exe [ARGS ...])       registers a program of the build as a test that passes on exit 0
#   dun_host_tool(var exe)                       sets var to the path of a host tool built by the native build
#   dun_form_resources, dun_library_resources    form files and resources of programs and libraries (see
#                                                framework/classes/FormResources.cmake)
#
# Every module includes the repository root and framework/, so headers are named by folder:
# "rtl/SysUtils.h", "engine/btrieve/BtrWObj.h".

set(DUN_NATIVE_DIR ${CMAKE_BINARY_DIR}/native)
set(DUN_NATIVE_BIN ${DUN_NATIVE_DIR}/bin)
set(DUN_DESKTOPS_DIR ${CMAKE_BINARY_DIR}/desktops)
set(DUN_WINEPREFIX $ENV{WINEPREFIX})
if(NOT DUN_WINEPREFIX)
  set(DUN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
endif()
if(NOT DUN_NATIVE)
  # Test programs run through a wrapper that sets up Wine for them.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-test.in ${CMAKE_BINARY_DIR}/wine-test @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-test)
endif()

# The labels whose tests may open windows: each of their tests runs on a desktop of its own (see dun_label_test).
set(DUN_DESKTOP_LABELS vcl report vxdata vxcontrols hostdata duntrack dunlist gapreport tools)

include_directories(${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/framework)
include(${CMAKE_SOURCE_DIR}/framework/classes/FormResources.cmake)

function(dun_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

function(dun_test label exe)
  cmake_parse_arguments(ARG "DESKTOP" "TIMEOUT;SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} gmock gtest_main)
  # Without their debug information test programs link in a third less time and take half the room: nothing
  # debugs them (a crash fails the test at once).
  target_link_options(${exe} PRIVATE LINKER:-S)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  if(NOT ARG_SHARDS)
    add_test(NAME ${exe} COMMAND ${exe} --gtest_brief=1)
    set(tests ${exe})
  else()
    # A long program runs as several tests side by side, each taking every n-th case.
    set(tests)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${exe}/${shard} COMMAND ${exe} --gtest_brief=1)
      set_property(TEST ${exe}/${shard} PROPERTY ENVIRONMENT GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${shard})
      list(APPEND tests ${exe}/${shard})
    endforeach()
  endif()
  set_property(TARGET ${exe} PROPERTY DUN_TESTS ${tests})
  foreach(test IN LISTS tests)
    dun_label_test(${label} ${test} ${ARG_TIMEOUT})
    if(ARG_DESKTOP)
      dun_desktop_test(${test})
    endif()
  endforeach()
endfunction()

function(dun_program_test label exe)
  cmake_parse_arguments(ARG "" "" "ARGS" ${ARGN})
  add_test(NAME ${exe} COMMAND ${exe} ${ARG_ARGS})
  dun_label_test(${label} ${exe} 600)
endfunction()

function(dun_label_test label test timeout)
  set_tests_properties(${test} PROPERTIES LABELS ${label} TIMEOUT ${timeout})
  if(label IN_LIST DUN_DESKTOP_LABELS)
    dun_desktop_test(${test})
  endif()
endfunction()

# Windows of one Wine server share one desktop, focus and foreground: a window test takes a desktop of its own from
# ctest's resource "desktops" (./run test names them), and tells the wine-test wrapper so.
function(dun_desktop_test test)
  set_property(TEST ${test} PROPERTY RESOURCE_GROUPS desktops:1)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT DUN_DESKTOP=1)
endfunction()

function(dun_native_test label exe)
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  add_test(NAME ${exe} COMMAND ${DUN_NATIVE_BIN}/${exe} --gtest_brief=1)
  set_tests_properties(${exe} PROPERTIES LABELS ${label} TIMEOUT ${ARG_TIMEOUT})
endfunction()

function(dun_host_tool var exe)
  set(${var} ${DUN_NATIVE_BIN}/${exe} PARENT_SCOPE)
endfunction()
