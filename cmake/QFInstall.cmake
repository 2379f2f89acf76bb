# The desktop program's files beside the binaries: the help page (copied next to the programs in
# the build tree, where the program looks first) and the icon, drawn once as SVG and rendered to
# PNG at each size of the icon theme; and the install rules that put them, with a desktop entry
# and the AppStream metainfo, where a Linux desktop finds them. Included from the top
# CMakeLists.txt after the targets are defined.

# The command line's man page, made from its own help texts at build time, and its bash
# completion; with or without the desktop program.
set(QF_MAN_DIR ${CMAKE_BINARY_DIR}/man)
# A man page's install rule, in the package (install component) of its program: compressed for
# the Debian packages, as Debian keeps man pages.
function(qf_install_man page component)
  if(QF_PACKAGE)
    get_filename_component(name ${page} NAME)
    add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9nfk ${page} DEPENDS ${page} VERBATIM)
    add_custom_target(qf-man-gz-${name} ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  else()
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endif()
endfunction()
set(QF_MAN_TEMPLATES ${PROJECT_SOURCE_DIR}/docs/man)
if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
  add_custom_command(OUTPUT ${QF_MAN_DIR}/qfconvert-cli.1
                     COMMAND ${CMAKE_COMMAND} "-DPROGRAM=${CMAKE_CROSSCOMPILING_EMULATOR};$<TARGET_FILE:qfconvert-cli>"
                             -DTEMPLATE=${QF_MAN_TEMPLATES}/qfconvert-cli.1.in "-DVERSION=${QF_VERSION_TEXT}"
                             "-DCOMMANDS=preview;convert;catalogue"
                             -DOUTPUT=${QF_MAN_DIR}/qfconvert-cli.1 -P ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
                     DEPENDS qfconvert-cli ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
                             ${QF_MAN_TEMPLATES}/qfconvert-cli.1.in VERBATIM
                     COMMENT "Writing the man page of qfconvert-cli")
  add_custom_target(qf-man-cli ALL DEPENDS ${QF_MAN_DIR}/qfconvert-cli.1)
  qf_install_man(${QF_MAN_DIR}/qfconvert-cli.1 cli)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/cli/qfconvert-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME qfconvert-cli COMPONENT cli)
if(QF_TESTS AND NOT TARGET qfconvert)
  add_test(NAME InstallLayoutCli
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DDESKTOP=OFF
                   -DPREFIX=${CMAKE_BINARY_DIR}/install-check -DLETTERS=${QF_HAVE_LETTERS}
                   "-DVERSION_TEXT=${QF_VERSION_TEXT}" -DVERSION_PACKAGE=${QF_VERSION_PACKAGE}
                   -P ${CMAKE_CURRENT_LIST_DIR}/CheckInstall.cmake)
  set_tests_properties(InstallLayoutCli PROPERTIES RESOURCE_LOCK install)
endif()
if(QF_TESTS)
  # Both install tests write the build's install manifest: one at a time.
  add_test(NAME Uninstall
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/uninstall-check
                   -P ${CMAKE_CURRENT_LIST_DIR}/CheckUninstall.cmake)
  set_tests_properties(Uninstall PROPERTIES RESOURCE_LOCK install)
endif()

if(NOT TARGET qfconvert)
  return()
endif()

find_package(Qt6 REQUIRED COMPONENTS Gui)
set(QF_RES_DIR ${PROJECT_SOURCE_DIR}/ui/res)

configure_file(${QF_RES_DIR}/help.html ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help.html @ONLY)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/ui/HelpViewer.cpp TARGET_DIRECTORY qfui APPEND PROPERTY
             COMPILE_DEFINITIONS QF_HELP_INSTALL_PATH="${CMAKE_INSTALL_FULL_DATADIR}/qfconvert/help.html")

find_package(Qt6 REQUIRED COMPONENTS Svg)
add_executable(qf-write-icon ${PROJECT_SOURCE_DIR}/tools/WriteIcon.cpp)
target_link_libraries(qf-write-icon PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(qf-write-icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(QF_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(QF_ICON_SIZES 16 22 24 32 48 64 128 256)
set(QF_ICON_PNGS)
foreach(size ${QF_ICON_SIZES})
  list(APPEND QF_ICON_PNGS ${QF_ICON_DIR}/${size}x${size}/apps/qfconvert.png)
endforeach()
add_custom_command(OUTPUT ${QF_ICON_PNGS}
                   COMMAND qf-write-icon ${QF_RES_DIR}/qfconvert.svg ${QF_ICON_DIR}
                   DEPENDS qf-write-icon ${QF_RES_DIR}/qfconvert.svg VERBATIM
                   COMMENT "Rendering the icon at every size")
add_custom_target(qf-icon ALL DEPENDS ${QF_ICON_PNGS})

install(TARGETS qfconvert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help.html DESTINATION ${CMAKE_INSTALL_DATADIR}/qfconvert COMPONENT desktop)
install(FILES ${QF_RES_DIR}/qfconvert.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
# The metainfo, named after its id; its release is the project's version.
set(QF_METAINFO org.quillfern.qfconvert.metainfo.xml)
configure_file(${QF_RES_DIR}/${QF_METAINFO} ${QF_GENERATED_DIR}/${QF_METAINFO} @ONLY)
install(FILES ${QF_GENERATED_DIR}/${QF_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
install(DIRECTORY ${QF_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor COMPONENT desktop)
install(FILES ${QF_RES_DIR}/qfconvert.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT desktop)
install(FILES ${QF_ICON_DIR}/48x48/apps/qfconvert.png DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps COMPONENT desktop)

# The desktop program's man page, made from its own --help.
add_custom_command(OUTPUT ${QF_MAN_DIR}/qfconvert.1
                   COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                           ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:qfconvert>
                           -DTEMPLATE=${QF_MAN_TEMPLATES}/qfconvert.1.in "-DVERSION=${QF_VERSION_TEXT}"
                           -DHELP=${CMAKE_INSTALL_FULL_DATADIR}/qfconvert/help.html
                           -DOUTPUT=${QF_MAN_DIR}/qfconvert.1 -P ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
                   DEPENDS qfconvert ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake ${QF_MAN_TEMPLATES}/qfconvert.1.in
                   VERBATIM
                   COMMENT "Writing the man page of qfconvert")
add_custom_target(qf-man ALL DEPENDS ${QF_MAN_DIR}/qfconvert.1)
qf_install_man(${QF_MAN_DIR}/qfconvert.1 desktop)

# The README's screenshot, taken on demand: cmake --build BUILD --target qf-screenshot, then
# xvfb-run BUILD/tools/qf-screenshot docs/sample-contacts.csv docs/screenshot.png
add_executable(qf-screenshot EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tools/TakeScreenshot.cpp)
target_link_libraries(qf-screenshot PRIVATE qfui)
set_target_properties(qf-screenshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

if(QF_TESTS)
  add_test(NAME InstallLayout
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_BINARY_DIR}/install-check -DLETTERS=${QF_HAVE_LETTERS}
                   "-DVERSION_TEXT=${QF_VERSION_TEXT}" -DVERSION_PACKAGE=${QF_VERSION_PACKAGE}
                   -P ${CMAKE_CURRENT_LIST_DIR}/CheckInstall.cmake)
  set_tests_properties(InstallLayout PROPERTIES RESOURCE_LOCK install)
endif()
