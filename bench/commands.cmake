if(TARGET pennroy_scalefolder)
    pennroy_add_benchmark(commands_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/commands_bench.cpp
                          LIBS pennroy_scalefolder)
endif()
