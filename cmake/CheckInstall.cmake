# Installs the build tree BUILD_DIR into a scratch prefix and checks that every installed file is
# where a Linux desktop looks for it. Run as: cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/qfconvert bin/qfconvert-cli share/qfconvert/help.html
             share/applications/qfconvert.desktop share/icons/hicolor/32x32/apps/qfconvert.png
             share/pixmaps/qfconvert.png)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(READ ${PREFIX}/share/applications/qfconvert.desktop entry)
if(NOT entry MATCHES "\nExec=qfconvert\n" OR NOT entry MATCHES "\nIcon=qfconvert\n"
   OR NOT entry MATCHES "\nCategories=Office;\n"
   OR NOT entry MATCHES "\nMimeType=text/csv;text/tab-separated-values;\n")
  message(FATAL_ERROR "the desktop entry lacks its program, icon, category or file types")
endif()
