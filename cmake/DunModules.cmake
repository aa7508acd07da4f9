# Helpers shared by the module folders.
#
#   dun_library(name SOURCES ... [LIBS ...])     a static library of a module
#   dun_test(label exe [SHARDS n] [DESKTOP] SOURCES ... [LIBS ...])
#                                                a GoogleTest executable; its ctest tests carry the module label: one,
#                                                or with SHARDS n tests exe/0 ... exe/n-1 that each run every n-th
#                                                case (the target property DUN_TESTS lists them); DESKTOP: its tests
#                                                use windows whatever the label
#   dun_native_test(label exe [SHARDS n])        registers (in the main build) a test built by the native build,
#                                                in shards as dun_test does
#   dun_program_test(label exe [ARGS ...])       registers a program of the build as a test that passes on exit 0
#   dun_without_debug_information(target)       links a test program or tool without its debug information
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

# Test programs compile their sources in batches: each batch is one translation unit that includes up to
# DUN_TEST_BATCH of them, so that GoogleTest's and the framework's headers, most of a test source's compile time,
# are parsed once a batch. A batch names its sources relative to the checkout, as the compiler cache needs to find
# it again from another clone.
set(DUN_TEST_BATCH 8)

# Sets var to the sources of test program exe, its C++ sources gathered into batch files.
function(dun_test_batches var exe)
  set(kept)
  set(batch)
  set(batches 0)
  set(count 0)
  foreach(source IN LISTS ARGN)
    if(NOT source MATCHES "\\.cpp$")
      list(APPEND kept ${source})
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
    string(APPEND batch "#include \"${source}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL DUN_TEST_BATCH)
      dun_write_batch(kept ${exe} ${batches} "${batch}")
      math(EXPR batches "${batches} + 1")
      set(batch)
      set(count 0)
    endif()
  endforeach()
  if(batch)
    dun_write_batch(kept ${exe} ${batches} "${batch}")
  endif()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# Writes a batch file (only when its text changes) and appends it to the list var.
function(dun_write_batch var exe number text)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_batches/batch${number}.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
  set(${var} ${${var}} ${file} PARENT_SCOPE)
endfunction()

# Adds a test program as one ctest entry, or as `shards` entries side by side, each taking every n-th case; sets var
# to the entries' names.
function(dun_add_shards var name shards)
  if(NOT shards)
    add_test(NAME ${name} COMMAND ${ARGN})
    set(${var} ${name} PARENT_SCOPE)
    return()
  endif()
  set(tests)
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}/${shard} COMMAND ${ARGN})
    set_property(TEST ${name}/${shard} PROPERTY ENVIRONMENT GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${shard})
    list(APPEND tests ${name}/${shard})
  endforeach()
  set(${var} ${tests} PARENT_SCOPE)
endfunction()

# Test programs and the tools beside them link without their debug information: they link in a third less time and
# take half the room, and nothing debugs them (a crash fails a test at once).
function(dun_without_debug_information target)
  target_link_options(${target} PRIVATE LINKER:-S)
endfunction()

function(dun_test label exe)
  cmake_parse_arguments(ARG "DESKTOP" "TIMEOUT;SHARDS" "SOURCES;LIBS" ${ARGN})
  dun_test_batches(sources ${exe} ${ARG_SOURCES})
  add_executable(${exe} ${sources})
  # A source in a batch is an included file to the compiler, which would warn of its test classes deriving from
  # fixtures in its anonymous namespace.
  target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} gmock gtest_main)
  dun_without_debug_information(${exe})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  dun_add_shards(tests ${exe} "${ARG_SHARDS}" ${exe} --gtest_brief=1)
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
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  dun_add_shards(tests ${exe} "${ARG_SHARDS}" ${DUN_NATIVE_BIN}/${exe} --gtest_brief=1)
  set_tests_properties(${tests} PROPERTIES LABELS ${label} TIMEOUT ${ARG_TIMEOUT})
endfunction()

function(dun_host_tool var exe)
  set(${var} ${DUN_NATIVE_BIN}/${exe} PARENT_SCOPE)
endfunction()
