# Another workstation storing orders in a loop while a backup is taken (tst_sicherung), and the
# companion's "/sicherung".
add_executable(sicherung_schreiber ${CMAKE_CURRENT_LIST_DIR}/sicherung_schreiber.cpp)
target_link_libraries(sicherung_schreiber PRIVATE vardel_data Qt6::Sql)
set_target_properties(sicherung_schreiber PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
if(TARGET tst_sicherung)
    add_dependencies(tst_sicherung sicherung_schreiber import)
endif()
