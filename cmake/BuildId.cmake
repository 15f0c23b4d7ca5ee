# The build identifier: the git commit, or 40 zeros outside git.
set(FILIGREE_BUILD_ID "0000000000000000000000000000000000000000")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE _rev OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _res ERROR_QUIET)
  if(_res EQUAL 0 AND _rev MATCHES "^[0-9a-f]+$")
    string(LENGTH "${_rev}" _len)
    if(_len EQUAL 40)
      set(FILIGREE_BUILD_ID "${_rev}")
    endif()
  endif()
endif()
message(STATUS "filigree build id: ${FILIGREE_BUILD_ID}")
