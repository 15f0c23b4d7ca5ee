# Resource files copied into build/resources, from where the install command
# puts them into the resource folder. configure_file re-copies on change.
configure_file(${CMAKE_SOURCE_DIR}/resources/filigree.presets
  ${CMAKE_BINARY_DIR}/resources/filigree.presets COPYONLY)
set(FILIGREE_RESOURCE_FILES ${FILIGREE_RESOURCE_FILES} ${CMAKE_BINARY_DIR}/resources/filigree.presets
    CACHE INTERNAL "")
