# Another workstation holding the database while a backup is restored (tst_rueckspielen).
add_executable(rueckspiel_halter ${CMAKE_CURRENT_LIST_DIR}/rueckspiel_halter.cpp)
target_link_libraries(rueckspiel_halter PRIVATE vardel_data)
set_target_properties(rueckspiel_halter PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
if(TARGET tst_rueckspielen)
    add_dependencies(tst_rueckspielen rueckspiel_halter)
endif()
