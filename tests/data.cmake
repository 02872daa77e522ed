# The data tests call the companion's code directly and start the real "import" program.
target_link_libraries(tst_data PRIVATE vardel_import)
add_dependencies(tst_data import)
