# Shared helpers of the benchmarks, and bench_alles: every clerk action on one large file beside
# the sqlite3 shell, and the peak memory of the order search (bench/README.md).
add_library(vardel_benchhilfe STATIC ${CMAKE_CURRENT_LIST_DIR}/benchhilfe.cpp)
target_include_directories(vardel_benchhilfe PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vardel_benchhilfe PUBLIC vardel_lookup vardel_common Qt6::Widgets)

add_executable(bench_alles ${CMAKE_CURRENT_LIST_DIR}/bench_alles.cpp)
target_link_libraries(bench_alles PRIVATE vardel_benchhilfe vardel_shell vardel_print vardel_entry
    vardel_lookup vardel_data Qt6::Widgets Qt6::PrintSupport Qt6::Test)
target_compile_definitions(bench_alles PRIVATE VARDEL_BIN_DIR="${VARDEL_BIN_DIR}")
set_target_properties(bench_alles PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_alles vardel_startbild vardel_generator)

# bench_server: the clerk's database actions on a PostgreSQL server beside psql (bench/README.md).
add_executable(bench_server ${CMAKE_CURRENT_LIST_DIR}/bench_server.cpp)
target_link_libraries(bench_server PRIVATE vardel_benchhilfe vardel_lookup vardel_entry vardel_data
    Qt6::Widgets)
set_target_properties(bench_server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
