# The history of an order and storing on a file with a large history (bench/README.md).
add_executable(bench_verlauf ${CMAKE_CURRENT_LIST_DIR}/bench_verlauf.cpp)
target_link_libraries(bench_verlauf PRIVATE vardel_benchhilfe vardel_lookup vardel_entry
    vardel_data Qt6::Widgets)
set_target_properties(bench_verlauf PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_verlauf vardel_generator)
