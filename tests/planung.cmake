# The calendar test reads the written files back with the iCalendar library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBICAL_TEST REQUIRED IMPORTED_TARGET libical)
target_link_libraries(tst_planung PRIVATE PkgConfig::LIBICAL_TEST)
vardel_server_test(tst_planung tabellen firmaUndMonteure zuteilenUndAnschreiben monteurImGitter
    briefeNachFristUndFirma monteureBearbeiten wochenplanAusDatenbank)
