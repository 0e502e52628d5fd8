if(TARGET pennroy_ui AND TARGET pennroy_scalefolder)
    pennroy_add_benchmark(walk_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/walk_bench.cpp
                          LIBS pennroy_ui pennroy_scalefolder)
endif()
