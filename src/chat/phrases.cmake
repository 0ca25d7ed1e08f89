# Phrase buttons, chatter sounds and Vodu's remarks (core).
target_sources(chat_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/phrase_rules.cpp)
