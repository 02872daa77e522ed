# Live refresh: commit → refreshed window, idle polls, stores beside 16 watchers (bench/README.md).
add_executable(bench_waechter ${CMAKE_CURRENT_LIST_DIR}/bench_waechter.cpp)
target_link_libraries(bench_waechter PRIVATE vardel_benchhilfe vardel_lookup vardel_data
    Qt6::Widgets)
set_target_properties(bench_waechter PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
