pennroy_add_fuzzer(listfile_fuzzer SOURCES listfile_fuzzer.cpp LIBS pennroy_store Qt6::Core
                   SECONDS 30)
