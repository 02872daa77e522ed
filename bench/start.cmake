# Start-up to the main window shown, against a bare Qt window (bench/README.md).
add_executable(bench_start ${CMAKE_CURRENT_LIST_DIR}/bench_start.cpp)
target_link_libraries(bench_start PRIVATE vardel_benchhilfe vardel_shell vardel_data Qt6::Widgets Qt6::Test)
set_target_properties(bench_start PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_start vardel_startbild)
