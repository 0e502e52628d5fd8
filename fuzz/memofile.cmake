pennroy_add_fuzzer(memofile_fuzzer SOURCES memofile_fuzzer.cpp LIBS pennroy_rtf Qt6::Gui)
