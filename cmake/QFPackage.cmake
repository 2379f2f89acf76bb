# The Debian packages, made by CPack from the install rules (cpack -G DEB in a build configured
# with -DQF_PACKAGE=ON and the prefix /usr; scripts/package.sh does both), one for each install
# component, as distributions split them:
#   qfconvert-cli     (cli)            the command line, its man page and completion; Qt-free
#   qfconvert         (desktop)        the desktop program, its help, desktop entry, metainfo, icons
#   libqfconvert-dev  (qfconvert_dev)  the header, the static library and the CMake package
# Each holds the copyright (machine-readable) and the changelog, compressed as Debian keeps it.
if(NOT QF_PACKAGE)
  return()
endif()
set(QF_PACKAGE_MAINTAINER "The QFConvert developers <qfconvert@users.noreply.example.org>")
# The licence text as a field of the copyright file: each line indented, blank lines as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE QF_LICENSE_TEXT)
string(STRIP "${QF_LICENSE_TEXT}" QF_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" QF_LICENSE_DEP5 "${QF_LICENSE_TEXT}")
string(REPLACE "\n" "\n " QF_LICENSE_DEP5 " ${QF_LICENSE_DEP5}")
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

set(CPACK_COMPONENTS_ALL)
foreach(package IN ITEMS cli qfconvert_dev desktop)
  if(package STREQUAL "desktop" AND NOT TARGET qfconvert)
    continue()
  endif()
  list(APPEND CPACK_COMPONENTS_ALL ${package})
endforeach()
set(CPACK_DEBIAN_CLI_PACKAGE_NAME qfconvert-cli)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME qfconvert)
set(CPACK_DEBIAN_QFCONVERT_DEV_PACKAGE_NAME libqfconvert-dev)
foreach(component ${CPACK_COMPONENTS_ALL})
  string(TOUPPER ${component} upper)
  install(FILES ${QF_PACKAGE_DOC}/copyright ${QF_PACKAGE_DOC}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME} COMPONENT ${component})
endforeach()
# The static library without its debug information and the sections no program needs, as
# Debian strips static libraries; the same bytes from two builds.
install(CODE "execute_process(COMMAND strip --strip-debug --remove-section=.comment --remove-section=.note
                                      --enable-deterministic-archives
                                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libqfconvert.a\"
                              COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT qfconvert_dev)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_NAME qfconvert)
set(CPACK_PACKAGE_VERSION ${QF_VERSION_PACKAGE})
set(CPACK_PACKAGE_CONTACT ${QF_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QF_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_QFCONVERT_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The letters load ICU's libraries when they first need them, which dpkg-shlibdeps cannot see:
# each package names the ICU its build was made with. The library's CMake package finds libzip
# and expat, which it links for spreadsheets.
find_package(ICU COMPONENTS uc)
if(ICU_FOUND)
  string(REGEX MATCH "^[0-9]+" QF_ICU_MAJOR "${ICU_VERSION}")
  set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libicu${QF_ICU_MAJOR}")
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "libicu${QF_ICU_MAJOR}")
  set(CPACK_DEBIAN_QFCONVERT_DEV_PACKAGE_DEPENDS "libicu${QF_ICU_MAJOR}, libzip-dev, libexpat1-dev")
else()
  set(CPACK_DEBIAN_QFCONVERT_DEV_PACKAGE_DEPENDS "libzip-dev, libexpat1-dev")
endif()
set(CPACK_STRIP_FILES ON)
# Each description's first line is the package's summary; CPack indents the others.
set(QF_DESCRIPTION "QFConvert reads a delimited text file, such as a CSV or tab-separated list of
contacts, lets each field be given a field name from a fixed catalogue, and
converts the whole file into a tagged import document for a word processor.")
set(CPACK_DEBIAN_CLI_DESCRIPTION "convert delimited text files into import documents from the command line
${QF_DESCRIPTION}

This package holds the command-line program qfconvert-cli, which previews and
converts one file or many in one run, without a window.")
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "convert delimited text files into import documents in a window
${QF_DESCRIPTION}

This package holds the desktop program qfconvert, which shows the records in a
twelve-row preview and maps the fields in a picker window.")
set(CPACK_DEBIAN_QFCONVERT_DEV_DESCRIPTION "library converting delimited text files into import documents
${QF_DESCRIPTION}

This package holds the static library, its C++ header and its CMake package:
find_package(QFConvert) gives the target QFConvert::qfconvert.")
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
