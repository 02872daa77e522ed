# tst_start runs the real program and its companion (second instance, end-to-end under xvfb-run)
# and reads the start-up picture beside them.
if(TARGET tst_start)
    add_dependencies(tst_start vardel import vardel_startbild)
    # The program and its companion must agree on the default database place.
    target_link_libraries(tst_start PRIVATE vardel_import)
    # The version the build gives the program, for the caption it shows.
    target_compile_definitions(tst_start PRIVATE VARDEL_PROJEKTVERSION="${PROJECT_VERSION}")
endif()
