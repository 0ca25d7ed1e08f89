# Desktop services: the settings file, the single-instance guard, opening links, and the
# termination signals.
target_sources(platform_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/profile_text.cpp)
if(NOT PELLAMY_FUZZ)
    target_sources(platform PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/profile_file.cpp
        ${CMAKE_CURRENT_LIST_DIR}/shell.cpp
        ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
        ${CMAKE_CURRENT_LIST_DIR}/termination_signals.cpp
    )
    target_link_libraries(platform PUBLIC Qt6::Network Qt6::Widgets)
endif()
