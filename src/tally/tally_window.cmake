# The tally window over the records, dressed like the other side windows.
if(NOT PELLAMY_FUZZ)
    pellamy_shell_library(tally_window
        ${CMAKE_CURRENT_LIST_DIR}/tallylist_form.cpp ${CMAKE_CURRENT_LIST_DIR}/tallylist_form.h)
    target_link_libraries(tally_window PUBLIC tally windows Qt6::Widgets)
endif()
