# Second process for the grid-window tests: another workstation storing an order.
add_executable(lookup_schreiber ${CMAKE_CURRENT_LIST_DIR}/lookup_schreiber.cpp)
target_link_libraries(lookup_schreiber PRIVATE vardel_data Qt6::Sql)
set_target_properties(lookup_schreiber PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
if(TARGET tst_lookup)
    add_dependencies(tst_lookup lookup_schreiber)
endif()
