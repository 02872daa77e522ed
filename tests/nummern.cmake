# A workstation storing orders, several at once, for the numbering tests (tst_auftragsnummer).
add_executable(nummer_schreiber ${CMAKE_CURRENT_LIST_DIR}/nummer_schreiber.cpp)
target_link_libraries(nummer_schreiber PRIVATE vardel_data Qt6::Sql)
set_target_properties(nummer_schreiber PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
if(TARGET tst_auftragsnummer)
    add_dependencies(tst_auftragsnummer nummer_schreiber import)
    target_link_libraries(tst_auftragsnummer PRIVATE vardel_import SQLite::SQLite3)
endif()
