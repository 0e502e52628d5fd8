pennroy_add_benchmark(rtf_bench SOURCES rtf_bench.cpp LIBS pennroy_rtf pennroy_text Qt6::Gui)
