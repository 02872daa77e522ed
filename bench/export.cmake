# CSV export and backups on a large file beside the sqlite3 shell (bench/README.md).
add_executable(bench_export ${CMAKE_CURRENT_SOURCE_DIR}/bench_export.cpp)
target_link_libraries(bench_export PRIVATE vardel_benchhilfe vardel_lookup vardel_print vardel_data
    Qt6::Widgets)
set_target_properties(bench_export PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_export vardel_generator)
