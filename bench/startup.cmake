if(TARGET pennroy_scalefolder AND TARGET pennroy)
    pennroy_add_benchmark(startup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp
                          LIBS pennroy_windowtestsupport pennroy_scalefolder)
    # The start-up pair runs the program itself.
    target_compile_definitions(startup_bench PRIVATE PENNROY_PROGRAM="$<TARGET_FILE:pennroy>")
    add_dependencies(startup_bench pennroy)
endif()
