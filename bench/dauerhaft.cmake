# Cost of a durable commit per store, beside the sqlite3 shell (bench/README.md).
add_executable(bench_dauerhaft ${CMAKE_CURRENT_LIST_DIR}/bench_dauerhaft.cpp)
target_link_libraries(bench_dauerhaft PRIVATE vardel_benchhilfe vardel_entry vardel_data
    Qt6::Widgets)
set_target_properties(bench_dauerhaft PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
