# The four embedded fonts. They are not in the repository: the first configure
# takes them from the npm registry (TrueType files of the published open
# fonts; Jura may also come from Debian's fonts-jura) and caches them in the
# build folder. Without them the configure stops with a clear message.
set(FILIGREE_FONT_DIR ${CMAKE_BINARY_DIR}/fonts)
file(MAKE_DIRECTORY ${FILIGREE_FONT_DIR})

# name;npm package@version;path inside the package;fallback file on the system
set(_filigree_fonts
  "Onest-Regular.ttf|@expo-google-fonts/onest@0.4.2|400Regular/Onest_400Regular.ttf|"
  "Onest-Bold.ttf|@expo-google-fonts/onest@0.4.2|700Bold/Onest_700Bold.ttf|"
  "Jura-Regular.ttf|@expo-google-fonts/jura@0.4.2|400Regular/Jura_400Regular.ttf|/usr/share/fonts/opentype/jura/Jura-Regular.otf"
  "NotoEmoji-Regular.ttf|@expo-google-fonts/noto-emoji@0.4.7|400Regular/NotoEmoji_400Regular.ttf|")

find_program(NPM_PROGRAM npm)
set(FILIGREE_FONT_FILES "")
foreach(_entry IN LISTS _filigree_fonts)
  string(REPLACE "|" ";" _f "${_entry}")
  list(GET _f 0 _name)
  list(GET _f 1 _package)
  list(GET _f 2 _inner)
  list(GET _f 3 _fallback)
  set(_target ${FILIGREE_FONT_DIR}/${_name})
  if(NOT EXISTS ${_target} AND NPM_PROGRAM)
    string(MAKE_C_IDENTIFIER "${_package}" _pkgdir)
    set(_work ${FILIGREE_FONT_DIR}/${_pkgdir})
    if(NOT EXISTS ${_work}/package/${_inner})
      file(REMOVE_RECURSE ${_work})
      file(MAKE_DIRECTORY ${_work})
      message(STATUS "Fetching font package ${_package}")
      execute_process(COMMAND ${NPM_PROGRAM} pack ${_package} --silent
        WORKING_DIRECTORY ${_work} RESULT_VARIABLE _res OUTPUT_VARIABLE _tgz
        ERROR_VARIABLE _err OUTPUT_STRIP_TRAILING_WHITESPACE TIMEOUT 300)
      if(_res EQUAL 0)
        file(GLOB _tarballs ${_work}/*.tgz)
        foreach(_t IN LISTS _tarballs)
          execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${_t} WORKING_DIRECTORY ${_work})
        endforeach()
      else()
        message(STATUS "npm pack ${_package} failed: ${_err}")
      endif()
    endif()
    if(EXISTS ${_work}/package/${_inner})
      file(COPY_FILE ${_work}/package/${_inner} ${_target})
    endif()
  endif()
  if(NOT EXISTS ${_target} AND _fallback AND EXISTS ${_fallback})
    file(COPY_FILE ${_fallback} ${_target})
  endif()
  if(NOT EXISTS ${_target})
    message(FATAL_ERROR
      "The font ${_name} is missing. It comes from the npm registry package ${_package} "
      "(file ${_inner}); check that npm is installed and the registry reachable, or put the "
      "file at ${_target} yourself.")
  endif()
  list(APPEND FILIGREE_FONT_FILES ${_target})
endforeach()

juce_add_binary_data(filigree_fonts
  HEADER_NAME FiligreeFontData.h
  NAMESPACE FiligreeFontData
  SOURCES ${FILIGREE_FONT_FILES})
set_target_properties(filigree_fonts PROPERTIES POSITION_INDEPENDENT_CODE ON)

if(TARGET filigree)
  target_link_libraries(filigree PRIVATE filigree_fonts)
endif()
