# Installs the build tree BUILD_DIR into a scratch prefix and checks that every installed file is
# where a Linux desktop looks for it. Run as: cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
# (-DDESKTOP=OFF: a build without the desktop program, so only the command line's files;
# -DVERSION_TEXT=... -DVERSION_PACKAGE=...: the version the pages must show).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
# The command line: its program, man page and bash completion.
foreach(path bin/qfconvert-cli share/man/man1/qfconvert-cli.1 share/bash-completion/completions/qfconvert-cli)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
# In a build with ICU (-DLETTERS=ON), the installed program decodes letters.
if(LETTERS)
  string(ASCII 195 182 o_umlaut)
  file(WRITE ${PREFIX}/letters.csv "1,J${o_umlaut}rgen\r\n")
  execute_process(COMMAND ${PREFIX}/bin/qfconvert-cli convert ${PREFIX}/letters.csv --format utf-8 --quiet
                          --map 2=Text --output - OUTPUT_VARIABLE document RESULT_VARIABLE result)
  string(FIND "${document}" "Jorgen<BR>" at)
  if(NOT result EQUAL 0 OR at LESS 0)
    message(FATAL_ERROR "the installed qfconvert-cli decodes no letters (exit ${result}):\n${document}")
  endif()
endif()
file(READ ${PREFIX}/share/man/man1/qfconvert-cli.1 page)
foreach(part ".TH QFCONVERT-CLI 1 " ".SS convert" "  --record-delim DELIM" "qfconvert-cli \\- convert"
             "\"QFConvert ${VERSION_TEXT}\"" ".SH EXIT STATUS" ".SH ENVIRONMENT" ".SH FILES" ".SH EXAMPLES"
             ".SH SEE ALSO")
  string(FIND "${page}" "${part}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the man page of qfconvert-cli lacks ${part}")
  endif()
endforeach()
if(DESKTOP STREQUAL "OFF")
  return()
endif()

set(icons share/icons/hicolor/scalable/apps/qfconvert.svg)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND icons share/icons/hicolor/${size}x${size}/apps/qfconvert.png)
endforeach()
foreach(path bin/qfconvert share/man/man1/qfconvert.1 share/qfconvert/help.html
             share/applications/qfconvert.desktop share/metainfo/org.quillfern.qfconvert.metainfo.xml
             share/pixmaps/qfconvert.png ${icons})
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
# The version everywhere is the build's.
file(READ ${PREFIX}/share/metainfo/org.quillfern.qfconvert.metainfo.xml metainfo)
file(READ ${PREFIX}/share/qfconvert/help.html page)
file(READ ${PREFIX}/share/man/man1/qfconvert.1 man)
if(NOT metainfo MATCHES "<release version=\"${VERSION_PACKAGE}\" " OR NOT metainfo MATCHES "<project_license>MIT<"
   OR NOT page MATCHES "QFConvert Version ${VERSION_TEXT}<" OR NOT man MATCHES "\"QFConvert ${VERSION_TEXT}\"")
  message(FATAL_ERROR "the metainfo, help page or man page lacks version ${VERSION_TEXT} (${VERSION_PACKAGE}) or the licence")
endif()
file(READ ${PREFIX}/share/applications/qfconvert.desktop entry)
if(NOT entry MATCHES "\nExec=qfconvert %f\n" OR NOT entry MATCHES "\nIcon=qfconvert\n"
   OR NOT entry MATCHES "\nCategories=Office;\n"
   OR NOT entry MATCHES "\nMimeType=text/csv;text/tab-separated-values;application/vnd[.]openxmlformats-officedocument[.]spreadsheetml[.]sheet;application/vnd[.]oasis[.]opendocument[.]spreadsheet;\n")
  message(FATAL_ERROR "the desktop entry lacks its program, icon, category or file types")
endif()

# The desktop's own checkers accept the entry and the metainfo (scripts/test.sh installs them).
foreach(check "desktop-file-validate;share/applications/qfconvert.desktop"
              "appstreamcli;validate;--no-net;share/metainfo/org.quillfern.qfconvert.metainfo.xml")
  list(POP_BACK check file)
  list(POP_FRONT check program)
  find_program(checker ${program} REQUIRED)
  execute_process(COMMAND ${checker} ${check} ${PREFIX}/${file} RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} refuses ${file}:\n${output}")
  endif()
  unset(checker CACHE)
endforeach()
