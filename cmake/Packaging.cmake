# Installation and the Debian package: `cmake --build build --target package`
# writes build/tabulon_<version>_amd64.deb. The package holds the program
# (/usr/bin/tabulon), its desktop entry and icon, the SQL creation scripts
# and the demo database under /usr/share/tabulon. The installed program finds
# them there (common/InstalledData.h).
include(GNUInstallDirs)

# Installed as a target, so that the package's copy is stripped; its Debian
# name is in lower case.
install(TARGETS Tabulon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "file(RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Tabulon\"
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tabulon\")")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tabulon.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tabulon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sql/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tabulon/sql)

# The demo database, made from the scripts. Installed read-only in
# /usr/share, it is put back to the rollback journal: a WAL database cannot
# be opened from a folder where its shared-memory file cannot be made.
find_program(TABULON_SQLITE3 sqlite3)
if(TABULON_SQLITE3)
  set(tabulon_package_demo ${CMAKE_BINARY_DIR}/package-demo/Demo)
  add_custom_command(
    OUTPUT ${tabulon_package_demo}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-demo.sh ${CMAKE_BINARY_DIR}/package-demo
    COMMAND ${TABULON_SQLITE3} ${tabulon_package_demo} "PRAGMA journal_mode=DELETE"
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-demo.sh ${PROJECT_SOURCE_DIR}/sql/sqlite/tables.sql
            ${PROJECT_SOURCE_DIR}/sql/demo/demo-sqlite.sql
    COMMENT "Base de démonstration du paquet"
    VERBATIM)
  add_custom_target(tabulon_package_demo ALL DEPENDS ${tabulon_package_demo})
  install(FILES ${tabulon_package_demo} DESTINATION ${CMAKE_INSTALL_DATADIR}/tabulon/demo)
else()
  message(WARNING "sqlite3 est introuvable : le paquet Debian n'aura pas de base de démonstration "
                  "(installez sqlite3, voir scripts/setup.sh).")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabulon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tabulon")
set(CPACK_PACKAGE_CONTACT "Tabulon <tabulon@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mise en page, aperçu et impression d'états tabulaires tirés d'une base SQL")
set(CPACK_PACKAGE_DESCRIPTION "Tabulon met en page, prévisualise et imprime des états tabulaires tirés \
d'une base SQL (SQLite, PostgreSQL, SQL Server par ODBC), avec un catalogue de définitions d'états et un \
dictionnaire de données. Interface en français.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION office)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links (Qt Core, Gui, Widgets, Sql, PrintSupport)
# come from dpkg-shlibdeps; Qt's plugins, translations and the fonts it
# registers are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, libqt6sql6-odbc, tdsodbc, libqt6svg6, \
qt6-translations-l10n, fonts-wine, fonts-liberation, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
