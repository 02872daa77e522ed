# Workstations for the long-run tests (see prove_arbeiter.cpp): several at once on one file, and
# one that is killed in the middle of its stores.
add_executable(prove_arbeiter ${CMAKE_CURRENT_LIST_DIR}/prove_arbeiter.cpp)
target_link_libraries(prove_arbeiter PRIVATE vardel_testsupport vardel_entry SQLite::SQLite3
    Qt6::Widgets)
set_target_properties(prove_arbeiter PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
if(TARGET tst_dauerbetrieb)
    add_dependencies(tst_dauerbetrieb prove_arbeiter)
endif()
