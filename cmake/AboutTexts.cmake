# The About page's thanks and credits texts, compiled into the plug-in.
juce_add_binary_data(filigree_texts
  HEADER_NAME FiligreeTextData.h
  NAMESPACE FiligreeTextData
  SOURCES
    ${CMAKE_SOURCE_DIR}/resources/thanks.txt
    ${CMAKE_SOURCE_DIR}/resources/credits.txt)
set_target_properties(filigree_texts PROPERTIES POSITION_INDEPENDENT_CODE ON)

if(TARGET filigree)
  target_link_libraries(filigree PRIVATE filigree_texts)
endif()
