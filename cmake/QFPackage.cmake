# The Debian package of both programs, made by CPack from the install rules (cpack -G DEB in a
# build configured with -DQF_PACKAGE=ON and the prefix /usr; scripts/package.sh does both).
# The package's own files: the copyright and the changelog, compressed as Debian keeps them.
if(NOT QF_PACKAGE)
  return()
endif()
set(QF_PACKAGE_MAINTAINER "The QFConvert developers <qfconvert@users.noreply.example.org>")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE QF_LICENSE_TEXT)
string(STRIP "${QF_LICENSE_TEXT}" QF_LICENSE_TEXT)
# The release date in the changelog's form, "Tue, 15 Dec 2026 00:00:00 +0000".
execute_process(COMMAND date -u -R -d ${QF_RELEASE_DATE} OUTPUT_VARIABLE QF_RELEASE_DATE_RFC
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(QF_PACKAGE_DOC ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/templates/copyright.in ${QF_PACKAGE_DOC}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/templates/changelog.in ${QF_PACKAGE_DOC}/changelog @ONLY)
find_program(QF_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${QF_PACKAGE_DOC}/changelog.gz
                   COMMAND ${QF_GZIP} -9nf -k ${QF_PACKAGE_DOC}/changelog
                   DEPENDS ${QF_PACKAGE_DOC}/changelog VERBATIM)
add_custom_target(qf-package-doc ALL DEPENDS ${QF_PACKAGE_DOC}/changelog.gz)
install(FILES ${QF_PACKAGE_DOC}/copyright ${QF_PACKAGE_DOC}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qfconvert)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qfconvert)
set(CPACK_PACKAGE_VERSION ${QF_VERSION_PACKAGE})
set(CPACK_PACKAGE_CONTACT ${QF_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QF_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert delimited text files into import documents")
# The extended description: CPack puts the summary above it and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "QFConvert reads a delimited text file, such as a CSV or tab-separated list of
contacts, shows its records in a twelve-row preview, lets each field be given
a field name from a fixed catalogue, and converts the whole file into a
tagged import document for a word processor.

The package holds the desktop program qfconvert and the command-line program
qfconvert-cli, which runs the same conversion without a window.")
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
