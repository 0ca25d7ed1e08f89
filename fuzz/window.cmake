pellamy_fuzzer(settings_text platform_core)
# The client's handlers take part wherever the client's core is built.
if(TARGET client_core)
    pellamy_fuzzer(client_messages client_core)
endif()
