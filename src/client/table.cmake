# The table: model and handlers of the table messages (core); board view and tiles (shell).
target_sources(client_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/table_model.cpp)
if(TARGET client AND NOT PELLAMY_FUZZ)
    target_sources(client PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/t_animated.cpp
        ${CMAKE_CURRENT_LIST_DIR}/board_pictures.cpp
        ${CMAKE_CURRENT_LIST_DIR}/table_view.cpp
        ${CMAKE_CURRENT_LIST_DIR}/board_keys.cpp
    )
endif()
