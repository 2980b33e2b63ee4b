# Settings every target of our own shares.

# The version header, from the project's version (a missing part counts 0).
foreach(part MAJOR MINOR PATCH)
  set(PORTOLAN_VERSION_${part} ${PROJECT_VERSION_${part}})
  if("${PORTOLAN_VERSION_${part}}" STREQUAL "")
    set(PORTOLAN_VERSION_${part} 0)
  endif()
endforeach()
set(PORTOLAN_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/portolan_version.h.in ${PORTOLAN_GENERATED_DIR}/portolan_version.h @ONLY)

# Our own code builds with every warning as an error, on both compilers.
function(portolan_target target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align -Wcast-qual
    -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
    -Wmissing-declarations -Wundef)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PORTOLAN_GENERATED_DIR})
  if(WIN32)
    # The system's fixed texts are GBK bytes in the Windows builds.
    target_compile_options(${target} PRIVATE -fexec-charset=CP936)
    target_compile_definitions(${target} PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX
      _WIN32_WINNT=0x0601 WINVER=0x0601)
  endif()
endfunction()

# The standard headers most of our files read, in every set of precompiled
# headers.
set(PORTOLAN_STANDARD_HEADERS <algorithm> <cstdint> <functional> <memory> <optional> <string> <string_view> <vector>)

# The standard headers and the system headers named, precompiled once for a
# library: they are most of what each small file compiles. A file sees them
# even where it does not include them, so the trees that build without
# precompiled headers (the sanitizer trees of threads and of fuzzing) find
# a file that forgets one.
function(portolan_library_headers target)
  target_precompile_headers(${target} PRIVATE ${PORTOLAN_STANDARD_HEADERS} ${ARGN})
endfunction()

# A program that needs no DLL of the toolchain beside it.
function(portolan_executable target)
  add_executable(${target} ${ARGN})
  portolan_target(${target})
  if(WIN32)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

# A program that only the tests run: its own sources compile with little
# optimisation, in about half the time; the libraries it links keep theirs.
# g++ takes -Og, which compiles no slower than -O0 and inlines the small
# template functions that -O0 gives a section each. MinGW's linker looks a
# section up by walking the object's list of them, so its time grows with
# the square of an object's sections: mainwindow_test's one object has
# 15,810 at -O0 and 4,871 at -Og, and links in 1.5 s instead of 17 s.
# clang's -Og is -O1, slower to compile under the sanitizers: -O0 there.
# MinGW's linker takes twice as long to write a program with its debug
# information, which Wine's debugger hardly uses: the tests' programs go
# without.
function(portolan_test_program target)
  portolan_executable(${target} ${ARGN})
  portolan_test_code(${target})
endfunction()

# The compile flags of the tests' own code (see above).
function(portolan_test_code target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Og)
  else()
    target_compile_options(${target} PRIVATE -O0)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${PORTOLAN_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 0)
  if(WIN32)
    target_compile_options(${target} PRIVATE -g0)
    target_link_options(${target} PRIVATE -Wl,--strip-debug)
  endif()
endfunction()

# GoogleTest's and gmock's headers, precompiled once for the test programs
# of a tree (made by the first that needs them): each program compiles in
# about 1.5 CPU seconds less.
function(portolan_test_headers target)
  if(NOT TARGET portolan_test_headers)
    add_library(portolan_test_headers OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_headers.cpp)
    portolan_target(portolan_test_headers)
    portolan_test_code(portolan_test_headers)
    target_link_libraries(portolan_test_headers PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(portolan_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${PORTOLAN_STANDARD_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM portolan_test_headers)
endfunction()

# A GoogleTest program registered with CTest; under MinGW it runs in Wine,
# inside the build tree's own prefix. OWN_HEADERS: the program precompiles
# headers of its own instead of the tests' shared ones. SHARDS n: its tests
# are dealt out to n runs of it (target.1of2, ...), which CTest runs side by
# side, for a program much longer than the others that would run alone at
# the end.
function(portolan_test target)
  cmake_parse_arguments(arg "OWN_HEADERS" "SHARDS" "SOURCES;LIBS;LABELS" ${ARGN})
  portolan_test_program(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT arg_OWN_HEADERS)
    portolan_test_headers(${target})
  endif()
  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()
  foreach(shard RANGE 1 ${arg_SHARDS})
    set(run ${target})
    set(environment "")
    if(arg_SHARDS GREATER 1)
      set(run ${target}.${shard}of${arg_SHARDS})
      math(EXPR index "${shard} - 1")
      list(APPEND environment GTEST_TOTAL_SHARDS=${arg_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${run} COMMAND ${target})
    set_tests_properties(${run} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT 300)
    if(WIN32)
      list(APPEND environment PORTOLAN_WINEPREFIX=${PORTOLAN_WINEPREFIX})
      set_tests_properties(${run} PROPERTIES FIXTURES_REQUIRED wine)
    endif()
    set_tests_properties(${run} PROPERTIES ENVIRONMENT "${environment}")
  endforeach()
endfunction()
