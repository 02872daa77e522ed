# Data store: a generator for large realistic files and the like() benchmark (bench/README.md).
add_executable(vardel_generator ${CMAKE_CURRENT_SOURCE_DIR}/generator.cpp)
target_link_libraries(vardel_generator PRIVATE vardel_data)
add_executable(bench_like ${CMAKE_CURRENT_SOURCE_DIR}/bench_like.cpp)
target_link_libraries(bench_like PRIVATE vardel_data)
set_target_properties(vardel_generator bench_like PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
