pellamy_fuzzer(settings_text platform_core)

if(TARGET client_core)
    pellamy_fuzzer(client_messages client_core)
else()
    # The fuzz build leaves the Qt folders out; the client's connection handlers and the
    # chat rules are standard C++, so the fuzzer compiles them in itself.
    pellamy_fuzzer(client_messages net_core platform_core)
    target_sources(fuzz_client_messages PRIVATE
        ${PROJECT_SOURCE_DIR}/src/chat/chat_rules.cpp
        ${PROJECT_SOURCE_DIR}/src/chat/colour_text.cpp
        ${PROJECT_SOURCE_DIR}/src/chat/link_finder.cpp
        ${PROJECT_SOURCE_DIR}/src/client/client_core.cpp
        ${PROJECT_SOURCE_DIR}/src/client/client_state.cpp
    )
endif()
