# What `cmake --install` puts where, and the Debian package CPack makes of it:
# the program, its launcher, the demo and backup tools in bin, the desktop entry and its icons,
# and the documents under share/doc/housingfund.
include(GNUInstallDirs)

set(FUND_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(FUND_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/housingfund)

install(TARGETS housingfund housingfund-demo housingfund-backup housingfund-journal housingfund-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# the desktop entry starts the program through it, in the user's working directory
install(PROGRAMS ${FUND_PACKAGING_DIR}/housingfund-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${FUND_PACKAGING_DIR}/housingfund.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${FUND_PACKAGING_DIR}/housingfund.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Menus that do not draw SVG take the 64x64 picture rendered from the same drawing.
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(FUND_ICON_PNG ${PROJECT_BINARY_DIR}/packaging/housingfund.png)
  add_custom_command(OUTPUT ${FUND_ICON_PNG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND ${RSVG_CONVERT} -w 64 -h 64 -o ${FUND_ICON_PNG} ${FUND_PACKAGING_DIR}/housingfund.svg
    DEPENDS ${FUND_PACKAGING_DIR}/housingfund.svg
    COMMENT "Rendering the 64x64 icon")
  add_custom_target(housingfund_icon ALL DEPENDS ${FUND_ICON_PNG})
  install(FILES ${FUND_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
else()
  message(STATUS "rsvg-convert not found: only the scalable icon is installed (scripts/install-deps.sh brings it)")
endif()

# the contracts' wording, which the fund may edit (a copy in the working directory wins)
install(FILES ${PROJECT_SOURCE_DIR}/src/reports/templates/contract.txt
              ${PROJECT_SOURCE_DIR}/src/reports/templates/new-contract.txt
              ${PROJECT_SOURCE_DIR}/src/reports/templates/README.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/housingfund)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${FUND_DOC_DIR})
# Debian's policy: the copyright file as it is, the changelog and manual pages compressed
install(FILES ${FUND_PACKAGING_DIR}/debian/copyright DESTINATION ${FUND_DOC_DIR})
set(FUND_COMPRESSED)
foreach(source IN ITEMS debian/changelog man/housingfund.1 man/housingfund-launch.1 man/housingfund-demo.1
                       man/housingfund-backup.1)
  get_filename_component(name ${source} NAME)
  set(compressed ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND gzip -9n -c ${FUND_PACKAGING_DIR}/${source} > ${compressed}
    DEPENDS ${FUND_PACKAGING_DIR}/${source}
    COMMENT "Compressing ${name}")
  list(APPEND FUND_COMPRESSED ${compressed})
endforeach()
add_custom_target(housingfund_package_docs ALL DEPENDS ${FUND_COMPRESSED})
list(POP_FRONT FUND_COMPRESSED FUND_CHANGELOG)
install(FILES ${FUND_CHANGELOG} DESTINATION ${FUND_DOC_DIR})
install(FILES ${FUND_COMPRESSED} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# read at install time, so documents added later need no new configure
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${FUND_DOC_DIR} FILES_MATCHING PATTERN "*.md")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots DESTINATION ${FUND_DOC_DIR})

# cpack -G DEB in a Release build directory makes housingfund_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME housingfund)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Housing fund developers")
set(CPACK_PACKAGE_CONTACT "Housing fund developers <dev@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client queue and housing matching of a housing construction fund")
# lines of at most 80 characters, as Debian's tools expect
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop database application for a housing construction fund: the client\n\
queue in six sort orders with the fund's remaining credit, pair matching and\n\
new-housing matching, booking a new apartment, the reference files (districts,\n\
credit amounts, new buildings), and the printed queue list, contracts and pair\n\
list through a print preview. The data files live in the working directory;\n\
housingfund-demo fills a new one with a sample, housingfund-backup\n\
copies them while people work and restores a copy.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Housing fund developers <dev@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# the report layouts are measured in these fonts (Arial is served by Liberation Sans)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_STRIP_FILES ON)
include(CPack)
