# What only a server database has: run against the throw-away test cluster only.
add_executable(tst_server_only ${CMAKE_CURRENT_LIST_DIR}/server_tests.cpp)
target_link_libraries(tst_server_only PRIVATE vardel_testsupport vardel_shell vardel_lookup Qt6::Test)
set_target_properties(tst_server_only PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    OUTPUT_NAME server_tests)
vardel_server_test(tst_server_only)
# It restarts the cluster: no other test may use the cluster meanwhile.
set_tests_properties(tst_server_only_server PROPERTIES RUN_SERIAL TRUE)
