# The host engine under hostile peers.
pellamy_fuzzer(host_messages host_core)
