# Builds one after another over a scratch project data folder and bundle, checking after each what
# the bundle holds and what the build said.
cmake_minimum_required(VERSION 3.22)
set(src "${WORK}/data")
set(dst "${WORK}/Resources")
set(manifest "${WORK}/data-copied.txt")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${src}/sub")

function(build expect_said)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${src} -DDST=${dst} -DMANIFEST=${manifest} -P ${SCRIPT}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the copy failed: ${err}")
  endif()
  if(expect_said STREQUAL "")
    if(NOT out STREQUAL "")
      message(FATAL_ERROR "the build said something it should not: ${out}")
    endif()
  elseif(NOT out MATCHES "${expect_said}")
    message(FATAL_ERROR "the build did not say '${expect_said}': '${out}'")
  endif()
endfunction()

function(expect file content)
  file(READ "${dst}/${file}" got)
  if(NOT got STREQUAL content)
    message(FATAL_ERROR "${file}: expected '${content}', found '${got}'")
  endif()
endfunction()

# A fresh bundle gets every file.
file(WRITE "${src}/fftSettings.xml" "project 1")
file(WRITE "${src}/sub/model.fbx" "model 1")
build("")
expect(fftSettings.xml "project 1")
expect(sub/model.fbx "model 1")

# The program saves tuning; the next build keeps it, silently.
file(WRITE "${dst}/fftSettings.xml" "user tuning")
file(WRITE "${dst}/app_settings.xml" "user settings")
build("")
expect(fftSettings.xml "user tuning")
expect(app_settings.xml "user settings")

# The project changes a file the program did not touch: the bundle gets the new version.
file(WRITE "${src}/sub/model.fbx" "model 2")
build("")
expect(sub/model.fbx "model 2")

# The project changes a file the program changed too: the user's file stays, said once.
file(WRITE "${src}/fftSettings.xml" "project 2")
build("keeping .*fftSettings.xml: the program changed it")
expect(fftSettings.xml "user tuning")
build("")
expect(fftSettings.xml "user tuning")

# A file the program deleted comes back.
file(REMOVE "${dst}/sub/model.fbx")
build("")
expect(sub/model.fbx "model 2")

# A bundle from before the manifest: files equal to the project's are taken over, others kept.
file(REMOVE "${manifest}")
file(WRITE "${src}/sub/model.fbx" "model 3")
file(WRITE "${dst}/sub/model.fbx" "model 3")
build("keeping .*fftSettings.xml: it differs")
expect(fftSettings.xml "user tuning")
file(WRITE "${src}/sub/model.fbx" "model 4")
build("")
expect(sub/model.fbx "model 4")
message(STATUS "data copy: all cases hold")
