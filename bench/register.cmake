# Client register and order storing on a large file (bench/README.md).
add_executable(bench_register ${CMAKE_CURRENT_LIST_DIR}/bench_register.cpp)
target_link_libraries(bench_register PRIVATE vardel_benchhilfe vardel_entry vardel_data
    Qt6::Widgets)
set_target_properties(bench_register PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_register vardel_generator)
