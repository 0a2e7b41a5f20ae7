# Shared build helpers.

set(KELVORY_WARNINGS -Wall -Wextra)
# scripts/test and CI turn every warning of our own code into an error.
option(KELVORY_WERROR "Treat warnings in our own code as errors" OFF)
if(KELVORY_WERROR)
  list(APPEND KELVORY_WARNINGS -Werror)
endif()
# In a combined source every file but the first counts as a header to GCC, which then warns about a
# class whose base lives in that file's unnamed namespace, as it would in a real header.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KELVORY_WARNINGS -Wno-subobject-linkage)
endif()

# Precompiled GoogleTest and standard headers for the suites. Off: measured on 2 cores, a suite
# source compiled no faster with them (optimising the test bodies dominates, and reading the large
# precompiled header costs system time), and the clean build was no faster.
option(KELVORY_TEST_PCH "Precompile GoogleTest's headers for the test suites" OFF)

if(KELVORY_SANITIZE)
  # Line tables are all the sanitizers' reports need; full debug information costs a fifth of the
  # build.
  add_compile_options(-fsanitize=${KELVORY_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
  add_link_options(-fsanitize=${KELVORY_SANITIZE})
endif()
if(KELVORY_SANITIZE MATCHES "address")
  # The runtime's defaults for every program (see tests/support/AsanDefaultOptions.cpp).
  add_library(kelvory_asan_defaults OBJECT ${PROJECT_SOURCE_DIR}/tests/support/AsanDefaultOptions.cpp)
  target_compile_options(kelvory_asan_defaults PRIVATE ${KELVORY_WARNINGS})
  link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:kelvory_asan_defaults>)
endif()

# A test's time limit is what it needs on a loaded 2-core machine in the plain build; the sanitizers
# slow the suites several times over (ThreadSanitizer most), so their limits grow with them.
# -DKELVORY_TEST_TIMEOUT_SCALE=n overrides the factor.
if(NOT DEFINED KELVORY_TEST_TIMEOUT_SCALE)
  if(KELVORY_SANITIZE MATCHES "thread")
    set(KELVORY_TEST_TIMEOUT_SCALE 6)
  elseif(KELVORY_SANITIZE)
    set(KELVORY_TEST_TIMEOUT_SCALE 4)
  else()
    set(KELVORY_TEST_TIMEOUT_SCALE 1)
  endif()
endif()

# Where the program's bundle goes: <build>/Kelvory/bin and <build>/Kelvory/Resources.
set(KELVORY_BUNDLE_DIR ${CMAKE_BINARY_DIR}/Kelvory)
set(KELVORY_RESOURCES_DIR ${KELVORY_BUNDLE_DIR}/Resources)

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order, except those named
# after EXCLUDE. Each library owns its folder; libs/toolkit first because everything stands on it.
function(kelvory_add_subdirs dir)
  cmake_parse_arguments(A "" "" "EXCLUDE" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  if(A_EXCLUDE)
    list(REMOVE_ITEM children ${A_EXCLUDE})
  endif()
  if("toolkit" IN_LIST children)
    list(REMOVE_ITEM children toolkit)
    list(PREPEND children toolkit)
  endif()
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# kelvory_library(NAME <target> SOURCES ... [PUBLIC_INCLUDES ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(kelvory_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;PUBLIC_INCLUDES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT A_SOURCES)
    # A tier whose files are not written yet still links.
    set(A_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_empty.cpp)
    file(WRITE ${A_SOURCES} "")
  endif()
  add_library(${A_NAME} STATIC ${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC ${A_PUBLIC_INCLUDES})
  target_link_libraries(${A_NAME} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  target_compile_options(${A_NAME} PRIVATE ${KELVORY_WARNINGS})
endfunction()

# kelvory_test(NAME <name> SOURCES ... [LIBS ...] [LABELS unit|gl|audio|app ...] [TSAN] [TIMEOUT s])
# GL and app tests expect DISPLAY to point at an X server (scripts/test starts a private Xvfb).
# Under ThreadSanitizer only tests marked TSAN are built: they are the ones that cross threads.
# Shared support comes through LIBS: pulse_test_server, gl_test_context (tests/support).
# Each test runs with HOME and the XDG folders inside its own build folder, never the user's.
function(kelvory_test)
  cmake_parse_arguments(A "TSAN" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(KELVORY_SANITIZE STREQUAL "thread" AND NOT A_TSAN)
    return()
  endif()
  # Suites that open windows keep the GL driver loaded (see tests/support/KeepGLDriverLoaded.cpp).
  list(FILTER A_SOURCES EXCLUDE REGEX "KeepGLDriverLoaded\\.cpp$")
  if("gl" IN_LIST A_LABELS OR "app" IN_LIST A_LABELS)
    list(APPEND A_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/KeepGLDriverLoaded.cpp)
  endif()
  foreach(src ${A_SOURCES})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      message(FATAL_ERROR "test ${A_NAME}: ${src} is missing")
    endif()
  endforeach()
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_options(${A_NAME} PRIVATE ${KELVORY_WARNINGS})
  # A suite's own code is optimised lightly: at -O3, optimising the test bodies was most of a clean
  # build's time. The code under test keeps the build's optimisation.
  target_compile_options(${A_NAME} PRIVATE $<$<CONFIG:Release>:-O1>)
  # -pthread everywhere (it defines _REENTRANT, which some libraries' flags add too): the
  # precompiled headers are only taken when the defines they depend on match.
  target_compile_options(${A_NAME} PRIVATE -pthread)
  if(KELVORY_TEST_PCH)
    target_precompile_headers(${A_NAME} REUSE_FROM kelvory_test_pch)
  endif()
  target_compile_definitions(${A_NAME} PRIVATE
    KELVORY_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    KELVORY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KELVORY_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${A_NAME} COMMAND ${A_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  kelvory_test_home(${A_NAME})
  set_property(GLOBAL APPEND PROPERTY KELVORY_TEST_TARGETS ${A_NAME})
  set(labels ${A_LABELS})
  if(A_TSAN)
    list(APPEND labels tsan)
  endif()
  if(NOT labels)
    set(labels unit)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  math(EXPR A_TIMEOUT "${A_TIMEOUT} * ${KELVORY_TEST_TIMEOUT_SCALE}")
  set_tests_properties(${A_NAME} PROPERTIES LABELS "${labels}" TIMEOUT ${A_TIMEOUT})
endfunction()

# Points HOME and the XDG folders of test TEST at a folder of its own in the build tree, so that no
# test reads or writes the user's configuration (~/.config/kelvory) or caches.
function(kelvory_test_home test)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/home/${test})
  file(MAKE_DIRECTORY ${home}/.config ${home}/.cache ${home}/.local/share)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
    "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config" "XDG_CACHE_HOME=${home}/.cache"
    "XDG_DATA_HOME=${home}/.local/share")
endfunction()


# kelvory_test_limit(<seconds> <test>...): the time limit of tests added with add_test, scaled like
# kelvory_test's.
function(kelvory_test_limit seconds)
  math(EXPR seconds "${seconds} * ${KELVORY_TEST_TIMEOUT_SCALE}")
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${seconds})
endfunction()
