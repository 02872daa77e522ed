# The program as a screen reader sees it: on a virtual X display with a window manager and the
# accessibility bus, every control the clerk can reach by keyboard in the main window and the four
# grid windows has a name, and no two controls of one group share it (tests/bildschirmleser.sh).
add_test(NAME bildschirmleser
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/bildschirmleser.sh ${VARDEL_BIN_DIR}
            ${CMAKE_CURRENT_SOURCE_DIR}/bildschirmleser.py)
set(home ${CMAKE_BINARY_DIR}/testhome/bildschirmleser)
file(MAKE_DIRECTORY ${home})
set_tests_properties(bildschirmleser PROPERTIES
    ENVIRONMENT "HOME=${home}"
    TIMEOUT 300)
