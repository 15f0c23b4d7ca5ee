# Every target of ours compiles with JUCE's recommended warnings, and a warning
# in our own sources fails the build. JUCE's code is not ours: its module
# folders are system include folders (no warnings from its headers), and its
# module sources, which JUCE compiles into each target that links a module,
# compile without warnings.
add_library(filigree_warnings INTERFACE)
target_link_libraries(filigree_warnings INTERFACE juce::juce_recommended_warning_flags)
target_compile_options(filigree_warnings INTERFACE -Werror)
target_include_directories(filigree_warnings SYSTEM INTERFACE
  ${JUCE_MODULES_DIR}
  ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)

file(GLOB FILIGREE_JUCE_MODULE_SOURCES ${JUCE_MODULES_DIR}/*/*.cpp ${JUCE_MODULES_DIR}/*/*.c)

# Source properties belong to the folder whose targets compile the source:
# every folder with a target that links JUCE modules calls this once.
function(filigree_quiet_juce_sources)
  set_source_files_properties(${FILIGREE_JUCE_MODULE_SOURCES} PROPERTIES COMPILE_OPTIONS -w)
endfunction()

function(filigree_use_warnings target)
  target_link_libraries(${target} PRIVATE filigree_warnings)
endfunction()
