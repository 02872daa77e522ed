# The week plan of 1 000 000 orders beside the sqlite3 shell (bench/README.md).
add_executable(bench_planung ${CMAKE_CURRENT_LIST_DIR}/bench_planung.cpp)
target_link_libraries(bench_planung PRIVATE vardel_benchhilfe vardel_shell vardel_print
    vardel_data Qt6::Widgets)
set_target_properties(bench_planung PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_planung vardel_generator)
