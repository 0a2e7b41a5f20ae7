# cmake -DSOURCE=<file> -DDEST=<file> -P CopyIfPresent.cmake: copies SOURCE to DEST when SOURCE
# exists, and says so when it does not (the build goes on).
if(EXISTS "${SOURCE}")
  file(COPY_FILE "${SOURCE}" "${DEST}" ONLY_IF_DIFFERENT)
else()
  message(STATUS "${SOURCE} is missing: ${DEST} is not made")
endif()
