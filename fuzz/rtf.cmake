pennroy_add_fuzzer(rtf_fuzzer SOURCES rtf_fuzzer.cpp LIBS pennroy_rtf Qt6::Gui)
