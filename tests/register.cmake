# Second workstation for the registration and order tests (see register_helfer.cpp).
add_executable(register_helfer ${CMAKE_CURRENT_LIST_DIR}/register_helfer.cpp)
target_link_libraries(register_helfer PRIVATE vardel_testsupport vardel_entry SQLite::SQLite3
    Qt6::Widgets)
set_target_properties(register_helfer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
foreach(t tst_registrierung tst_auftrag)
    if(TARGET ${t})
        add_dependencies(${t} register_helfer)
    endif()
endforeach()
