# The plug-in: a shared-code static library (target `filigree`) plus the VST3 bundle.
include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
juce_add_plugin(filigree
  PRODUCT_NAME "filigree"
  COMPANY_NAME "stillwater"
  VERSION 0.9.82
  PLUGIN_MANUFACTURER_CODE Stwr
  PLUGIN_CODE Flgr
  FORMATS VST3
  IS_SYNTH FALSE
  NEEDS_MIDI_INPUT FALSE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS FALSE
  NEEDS_CURL TRUE
  VST3_CATEGORIES Fx Modulation Reverb
  COPY_PLUGIN_AFTER_BUILD FALSE)

# Sources are collected per folder so that adding a file needs no edit here.
file(GLOB FILIGREE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/framework/*.cpp
  ${CMAKE_SOURCE_DIR}/engine/*.cpp
  ${CMAKE_SOURCE_DIR}/engine/dsp/*.cpp
  ${CMAKE_SOURCE_DIR}/editor/*.cpp
  ${CMAKE_SOURCE_DIR}/editor/product/*.cpp)
target_sources(filigree PRIVATE ${FILIGREE_SOURCES})
target_include_directories(filigree PUBLIC ${CMAKE_SOURCE_DIR})

# JUCE settings every build of the product code shares (the benchmark that
# compiles the code a second time takes them too).
set(FILIGREE_JUCE_DEFINITIONS
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  JUCE_INCLUDE_PNGLIB_CODE=0
  JUCE_INCLUDE_JPEGLIB_CODE=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1)
target_compile_definitions(filigree PUBLIC ${FILIGREE_JUCE_DEFINITIONS})
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildId.cpp.in ${CMAKE_BINARY_DIR}/generated/BuildId.cpp @ONLY)
target_sources(filigree PRIVATE ${CMAKE_BINARY_DIR}/generated/BuildId.cpp)

# JUCE modules are linked privately: their sources compile once, into this
# library. Consumers (tests, tools) take its include folders and definitions
# through filigree_use_shared_code().
set(FILIGREE_JUCE_MODULES
  juce::juce_audio_utils
  juce::juce_audio_processors
  juce::juce_dsp
  juce::juce_gui_basics
  juce::juce_gui_extra
  juce::juce_opengl
  juce::juce_recommended_config_flags)
target_link_libraries(filigree
  PRIVATE
    filigree_warnings
    ${FILIGREE_JUCE_MODULES}
    # The update check's download talks to libcurl itself.
    juce::pkgconfig_JUCE_CURL_LINUX_DEPS
  PUBLIC
    fmt::fmt)

filigree_use_warnings(filigree_VST3)

function(filigree_use_shared_code target)
  filigree_use_warnings(${target})
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:filigree,INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:filigree,COMPILE_DEFINITIONS>)
  target_link_libraries(${target} PRIVATE filigree)
endfunction()

# Resource files that the install command puts into the resource folder.
set(FILIGREE_RESOURCE_FILES "" CACHE INTERNAL "")

# The maker's address: the base of the update descriptor and of the help,
# download and news pages. Fixed at build time and always https: the plug-in
# has no other way to change it. The default is a placeholder that resolves
# nowhere. Only the two sources that build addresses get it, so a new address
# recompiles two files, not the tree.
set(FILIGREE_PLACEHOLDER_BASE_URL "https://www.stillwater-audio.invalid")
set(FILIGREE_UPDATE_BASE_URL "${FILIGREE_PLACEHOLDER_BASE_URL}" CACHE STRING
  "Base address of the maker's update server and web pages (https only)")
if(NOT FILIGREE_UPDATE_BASE_URL MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/-]*)?$")
  message(FATAL_ERROR "FILIGREE_UPDATE_BASE_URL must be an https:// address, got '${FILIGREE_UPDATE_BASE_URL}'")
endif()
string(REGEX REPLACE "/+$" "" _filigree_update_base "${FILIGREE_UPDATE_BASE_URL}")
message(STATUS "filigree maker address: ${_filigree_update_base}")
set(FILIGREE_ADDRESS_SOURCES
  ${CMAKE_SOURCE_DIR}/framework/UpdateCheck.cpp
  ${CMAKE_SOURCE_DIR}/editor/WebPages.cpp)
set_source_files_properties(${FILIGREE_ADDRESS_SOURCES} PROPERTIES
  COMPILE_DEFINITIONS "FILIGREE_UPDATE_BASE_URL=\"${_filigree_update_base}\"")
