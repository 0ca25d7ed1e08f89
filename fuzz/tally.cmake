# The tally's codecs and table reader.
pellamy_fuzzer(lzrw1_decode tally_core)
pellamy_fuzzer(lzh_decode tally_core)
pellamy_fuzzer(lzrw1_roundtrip tally_core)
pellamy_fuzzer(lzh_roundtrip tally_core)
pellamy_fuzzer(tally_table tally_core)
