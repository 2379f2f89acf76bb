# The desktop program's files beside the binaries: the help page (copied next to the programs in
# the build tree, where the program looks first) and the icon as a PNG made from the compiled-in
# picture; and the install rules that put them, with a desktop entry, where a Linux desktop
# finds them. Included from the top CMakeLists.txt after the targets are defined.

if(NOT TARGET qfconvert)
  return()
endif()

find_package(Qt6 REQUIRED COMPONENTS Gui)
set(QF_RES_DIR ${PROJECT_SOURCE_DIR}/res)

configure_file(${QF_RES_DIR}/help.html ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help.html COPYONLY)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/ui/HelpViewer.cpp TARGET_DIRECTORY qfui APPEND PROPERTY
             COMPILE_DEFINITIONS QF_HELP_INSTALL_PATH="${CMAKE_INSTALL_FULL_DATADIR}/qfconvert/help.html")

add_executable(qf-write-icon ${PROJECT_SOURCE_DIR}/tools/WriteIcon.cpp ${QF_RES_DIR}/IconTable.cpp)
target_include_directories(qf-write-icon PRIVATE ${QF_RES_DIR} ${PROJECT_SOURCE_DIR}/ui/platform)
target_link_libraries(qf-write-icon PRIVATE Qt6::Gui)
set_target_properties(qf-write-icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(QF_ICON_PNG ${CMAKE_BINARY_DIR}/tools/qfconvert.png)
add_custom_command(OUTPUT ${QF_ICON_PNG} COMMAND qf-write-icon ${QF_ICON_PNG}
                   DEPENDS qf-write-icon VERBATIM COMMENT "Writing the icon as PNG")
add_custom_target(qf-icon ALL DEPENDS ${QF_ICON_PNG})

install(TARGETS qfconvert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QF_RES_DIR}/help.html DESTINATION ${CMAKE_INSTALL_DATADIR}/qfconvert)
install(FILES ${QF_RES_DIR}/qfconvert.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QF_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
install(FILES ${QF_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)

# The README's screenshot, taken on demand: cmake --build BUILD --target qf-screenshot, then
# xvfb-run BUILD/tools/qf-screenshot docs/sample-contacts.csv docs/screenshot.png
add_executable(qf-screenshot EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tools/TakeScreenshot.cpp)
target_link_libraries(qf-screenshot PRIVATE qfui)
set_target_properties(qf-screenshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

if(QF_TESTS)
  add_test(NAME InstallLayout
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_BINARY_DIR}/install-check -P ${CMAKE_CURRENT_LIST_DIR}/CheckInstall.cmake)
endif()
