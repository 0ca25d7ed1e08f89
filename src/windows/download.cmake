# The lobby download window: its rules and texts are the core, the window and its use of
# the HTTP client the shell.
target_sources(windows_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/download_rules.cpp)
if(NOT PELLAMY_FUZZ)
    target_sources(windows PRIVATE ${CMAKE_CURRENT_LIST_DIR}/download_form.cpp)
endif()
