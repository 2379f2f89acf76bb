# Installs the desktop program, its help page, the desktop entry and the icon where a Linux
# desktop finds them (qfconvert-cli installs itself), and puts the help page beside the
# programs in the build tree.
# Included from the top CMakeLists.txt after the targets are defined.

set(QF_RES_DIR ${PROJECT_SOURCE_DIR}/res)
set(QF_HELP_DESTINATION ${CMAKE_INSTALL_DATADIR}/qfconvert)

if(TARGET qfconvert)
  # The program looks beside itself first (build tree), then under ../share, then here.
  configure_file(${QF_RES_DIR}/help.html ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help.html COPYONLY)
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/ui/HelpViewer.cpp
               TARGET_DIRECTORY qfconvert APPEND PROPERTY COMPILE_DEFINITIONS
               QF_HELP_INSTALL_PATH="${CMAKE_INSTALL_FULL_DATADIR}/qfconvert/help.html")

  install(TARGETS qfconvert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${QF_RES_DIR}/help.html DESTINATION ${QF_HELP_DESTINATION})
  install(FILES ${QF_RES_DIR}/qfconvert.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${QF_RES_DIR}/qfconvert.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
  install(FILES ${QF_RES_DIR}/qfconvert.png DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)
endif()
