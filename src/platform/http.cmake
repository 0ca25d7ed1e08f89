# The HTTP client of the lobby download: libcurl's multi interface on Qt's event loop.
if(NOT PELLAMY_FUZZ)
    find_package(CURL REQUIRED)
    target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/http_client.cpp)
    target_link_libraries(platform PUBLIC CURL::libcurl Qt6::Gui)
endif()
