# The complete sheet ("Alles") rendered to PDF (bench/README.md).
add_executable(bench_print ${CMAKE_CURRENT_LIST_DIR}/bench_print.cpp)
target_link_libraries(bench_print PRIVATE vardel_print vardel_common Qt6::Widgets Qt6::PrintSupport)
set_target_properties(bench_print PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
