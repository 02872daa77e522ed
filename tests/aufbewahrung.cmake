# The retention tests start the real companion ("import /aufbewahrung").
if(TARGET tst_aufbewahrung)
    add_dependencies(tst_aufbewahrung import)
endif()
