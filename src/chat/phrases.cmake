# Phrase buttons, chatter sounds and Vodu's remarks (core); the buttons, the sound menu
# and the phrase editor (shell).
target_sources(chat_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/phrase_rules.cpp)
if(TARGET chat AND NOT PELLAMY_FUZZ)
    target_sources(chat PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/phrase_buttons.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tphrases.cpp
    )
    # The buttons' pictures are compiled into the platform library; the editor has the
    # side windows' look.
    target_link_libraries(chat PUBLIC platform side_window_style)
endif()
