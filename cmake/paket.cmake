# Installed layout (prefix /usr in the package):
#   lib/vardel/                  the program folder (AppPfad): vardel, import, wann_001.dll
#   bin/vardel                   a relative link to lib/vardel/vardel
#   share/applications/          the menu entry; share/icons/hicolor/scalable/apps/ its icon
#   share/metainfo/              AppStream metadata
#   share/man/de/man1/, man1/    German manual pages of vardel and of its companion
#   share/doc/vardel/            copyright and changelog
include(GNUInstallDirs)

set(VARDEL_ID de.korvelin.vardel)
set(VARDEL_PAKET_QUELLE ${PROJECT_SOURCE_DIR}/resources/paket)
set(VARDEL_PAKET_BAU ${CMAKE_BINARY_DIR}/paket)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS vardel import RUNTIME DESTINATION ${VARDEL_PROGRAMMORDNER})
# Resolve every symbol at start, so the relocation table can be read-only (as Debian builds do).
target_link_options(vardel PRIVATE LINKER:-z,relro,-z,now)
target_link_options(import PRIVATE LINKER:-z,relro,-z,now)
install(FILES ${VARDEL_BIN_DIR}/wann_001.dll DESTINATION ${VARDEL_PROGRAMMORDNER})

# The command on the PATH links into the program folder; applicationDirPath() follows the link.
file(RELATIVE_PATH vardel_ziel ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${VARDEL_PROGRAMMORDNER}/vardel)
file(MAKE_DIRECTORY ${VARDEL_PAKET_BAU}/bin)
file(CREATE_LINK ${vardel_ziel} ${VARDEL_PAKET_BAU}/bin/vardel SYMBOLIC)
install(FILES ${VARDEL_PAKET_BAU}/bin/vardel DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${VARDEL_PAKET_QUELLE}/${VARDEL_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/programm.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VARDEL_ID}.svg)
install(FILES ${VARDEL_PAKET_QUELLE}/${VARDEL_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VARDEL_PAKET_QUELLE}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages and the changelog go in compressed the way Debian wants them (gzip -9n: no name,
# no time stamp, so the same sources give the same bytes).
find_program(VARDEL_GZIP gzip REQUIRED)
configure_file(${VARDEL_PAKET_QUELLE}/changelog.in ${VARDEL_PAKET_BAU}/changelog @ONLY)
set(vardel_gepackt)
foreach(datei ${PROJECT_SOURCE_DIR}/resources/man/vardel.1
              ${PROJECT_SOURCE_DIR}/resources/man/vardel-import.1 ${VARDEL_PAKET_BAU}/changelog)
    get_filename_component(name ${datei} NAME)
    add_custom_command(OUTPUT ${VARDEL_PAKET_BAU}/${name}.gz
        COMMAND ${VARDEL_GZIP} -9nc ${datei} > ${VARDEL_PAKET_BAU}/${name}.gz
        DEPENDS ${datei} VERBATIM)
    list(APPEND vardel_gepackt ${VARDEL_PAKET_BAU}/${name}.gz)
endforeach()
add_custom_target(vardel_paketdateien ALL DEPENDS ${vardel_gepackt})
# The program speaks only German, so its German pages are also the fallback for other languages.
foreach(sprache de/man1 man1)
    install(FILES ${VARDEL_PAKET_BAU}/vardel.1.gz ${VARDEL_PAKET_BAU}/vardel-import.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/${sprache})
endforeach()
install(FILES ${VARDEL_PAKET_BAU}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB → vardel_<version>_amd64.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vardel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vardel-Team")
set(CPACK_PACKAGE_CONTACT "Vardel-Team <vardel@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Auftragserstellung für den Wannentausch in Mietwohnungen")
set(CPACK_PACKAGE_DESCRIPTION
    "Nimmt Aufträge für den Austausch von Badewannen und Duschtassen in
Mietwohnungen auf: Mieter, Auftraggeber aus einem Kundenregister und die
Auftragsdaten in einem Fenster, mit Listenfenstern zum Nachschlagen und
dem Ausdruck des Auftrags auf einem Blatt. Die Daten liegen in einer
SQLite-Datei, die mehrere Arbeitsplätze gemeinsam nutzen können.")
# The libraries the program links, as the package tools find them, and what Qt loads at run
# time: the SQL drivers, the SVG plugins, the platform plugins, Qt's German texts and the fonts
# behind "Arial".
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, libqt6svg6, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation2, libical3, tzdata")
include(CPack)
