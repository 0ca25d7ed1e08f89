# Pictures, sounds and fonts. The JPEG decoder is plain C++ on libjpeg (and fuzzed); the
# sound player, the QImage loader, the fonts and the compiled-in assets are the shell.
find_package(JPEG REQUIRED)
target_sources(platform_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/jpeg_decode.cpp)
target_link_libraries(platform_core PUBLIC JPEG::JPEG)

if(NOT PELLAMY_FUZZ)
    target_sources(platform PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/assets.cpp
        ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
        ${CMAKE_CURRENT_LIST_DIR}/jpeg_image.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sound_player.cpp
        ${PROJECT_SOURCE_DIR}/assets/assets.qrc)
    target_link_libraries(platform PUBLIC Qt6::Gui Qt6::Multimedia)
endif()
