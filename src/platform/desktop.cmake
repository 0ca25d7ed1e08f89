# Desktop services: the settings file, the single-instance guard, opening links, and the
# termination signals.
target_sources(platform_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/profile_text.cpp)
if(NOT PELLAMY_FUZZ)
    target_sources(platform PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/profile_file.cpp
        ${CMAKE_CURRENT_LIST_DIR}/shell.cpp
        ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
    )
    target_link_libraries(platform PUBLIC Qt6::Network Qt6::Widgets)

    # Termination signals need Qt Core only, so the window-less host links just these.
    pellamy_shell_library(platform_process ${CMAKE_CURRENT_LIST_DIR}/termination_signals.cpp)
    target_link_libraries(platform_process PUBLIC Qt6::Core)
    target_link_libraries(platform PUBLIC platform_process)
endif()
