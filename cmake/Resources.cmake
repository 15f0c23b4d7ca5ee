# Resource files copied into build/resources, from where the install command
# puts them into the resource folder. configure_file re-copies on change.
configure_file(${CMAKE_SOURCE_DIR}/resources/filigree.presets
  ${CMAKE_BINARY_DIR}/resources/filigree.presets COPYONLY)

# The plug-in part of the configure starts the resource list afresh; add to it
# once that has run.
function(_filigree_add_presets_resource)
  set(FILIGREE_RESOURCE_FILES ${FILIGREE_RESOURCE_FILES} ${CMAKE_BINARY_DIR}/resources/filigree.presets
      CACHE INTERNAL "")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _filigree_add_presets_resource)
