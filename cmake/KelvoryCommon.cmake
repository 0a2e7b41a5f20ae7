# Shared build helpers.

set(KELVORY_WARNINGS -Wall -Wextra)

# While suites are being written a missing file only skips its suite; CI sets FATAL_ERROR.
set(KELVORY_MISSING_SOURCE WARNING CACHE STRING "message mode for a test suite whose source is missing")

if(KELVORY_SANITIZE)
  add_compile_options(-fsanitize=${KELVORY_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${KELVORY_SANITIZE})
endif()

# Where the program's bundle goes: <build>/Kelvory/bin and <build>/Kelvory/Resources.
set(KELVORY_BUNDLE_DIR ${CMAKE_BINARY_DIR}/Kelvory)
set(KELVORY_RESOURCES_DIR ${KELVORY_BUNDLE_DIR}/Resources)

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
# Each library owns its folder; libs/toolkit first because everything stands on it.
function(kelvory_add_subdirs dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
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
    if(NOT IS_ABSOLUTE ${src} AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      message(${KELVORY_MISSING_SOURCE} "test ${A_NAME}: ${src} is missing; suite skipped")
      return()
    endif()
  endforeach()
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_options(${A_NAME} PRIVATE ${KELVORY_WARNINGS})
  target_compile_definitions(${A_NAME} PRIVATE
    KELVORY_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    KELVORY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KELVORY_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${A_NAME} COMMAND ${A_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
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
  set_tests_properties(${A_NAME} PROPERTIES LABELS "${labels}" TIMEOUT ${A_TIMEOUT})
endfunction()
