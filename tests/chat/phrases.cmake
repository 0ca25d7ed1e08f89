pellamy_test(phrase_rules_test phrase_rules_test.cpp)
target_link_libraries(phrase_rules_test PRIVATE chat_core)

# The buttons and the editor in the real program, with its host on a free port; a game
# is started through the board as a person starts one.
pellamy_qt_test(phrases_widget_test phrases_widget_test.cpp)
target_link_libraries(phrases_widget_test PRIVATE board_player)
