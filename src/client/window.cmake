# The connection side of the client (core) and the main window Tchat (shell).
target_sources(client_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/client_core.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
)
target_link_libraries(client_core PUBLIC chat_core platform_core)
if(NOT PELLAMY_FUZZ)
    target_sources(client PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tchat.cpp)
    target_link_libraries(client PUBLIC chat)
endif()
