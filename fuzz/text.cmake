pennroy_add_fuzzer(text_fuzzer SOURCES text_fuzzer.cpp LIBS pennroy_text SECONDS 30)
