# tst_start runs the real program and its companion (second instance, end-to-end under xvfb-run)
# and reads the start-up picture beside them.
if(TARGET tst_start)
    add_dependencies(tst_start vardel import vardel_startbild)
endif()
