# pellamy-tally: look at, unpack or pack a tally file from the command line.
add_executable(pellamy-tally ${CMAKE_CURRENT_LIST_DIR}/tally_main.cpp)
target_link_libraries(pellamy-tally PRIVATE tally Qt6::Core)
set_target_properties(pellamy-tally PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
