# Information on request on a large file beside the sqlite3 shell (bench/README.md).
add_executable(bench_auskunft ${CMAKE_CURRENT_SOURCE_DIR}/bench_auskunft.cpp)
target_link_libraries(bench_auskunft PRIVATE vardel_benchhilfe vardel_lookup Qt6::Widgets)
set_target_properties(bench_auskunft PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_auskunft vardel_generator)
