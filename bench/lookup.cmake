# Grid windows: opening, filtering, scrolling on a large file beside the sqlite3 shell
# (bench/README.md).
add_executable(bench_lookup ${CMAKE_CURRENT_SOURCE_DIR}/bench_lookup.cpp)
target_link_libraries(bench_lookup PRIVATE vardel_benchhilfe vardel_lookup vardel_resources
    Qt6::Widgets)
set_target_properties(bench_lookup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_lookup vardel_generator)
