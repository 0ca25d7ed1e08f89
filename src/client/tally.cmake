# Finished games go to the tally records.
target_sources(client_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tally_link.cpp)
target_link_libraries(client_core PUBLIC tally_core)
