# The compiled-in pictures and sounds, the JPEG loader, the sound player and the fonts.
pellamy_qt_test(media_test ${CMAKE_CURRENT_LIST_DIR}/media_test.cpp)
target_link_libraries(media_test PRIVATE platform Qt6::Multimedia)
