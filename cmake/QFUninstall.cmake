# The uninstall target: removes the files the last install wrote (install_manifest.txt) and the
# folders an install made for them, once they are empty; folders that were there before stay.
# Included from the top CMakeLists.txt before any install rule, so that its first rule runs before
# a file is installed and can see which folders are new.

# Every folder the install rules write into, relative to the prefix.
set(QF_INSTALL_DIRS ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR}/qfconvert ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DATADIR}/bash-completion/completions ${CMAKE_INSTALL_DATADIR}/qfconvert
    ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/metainfo ${CMAKE_INSTALL_DATADIR}/pixmaps
    ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps ${CMAKE_INSTALL_DATADIR}/doc/qfconvert
    ${CMAKE_INSTALL_INCLUDEDIR}/qfconvert ${CMAKE_INSTALL_LIBDIR}/cmake/QFConvert)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND QF_INSTALL_DIRS ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
set(QF_INSTALL_CREATED ${CMAKE_BINARY_DIR}/install_created_dirs.txt)

# At install time, before any file: each of those folders and its parents below the prefix that
# does not exist yet is added to the list of folders the installs made.
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(created)
  if(EXISTS \"${QF_INSTALL_CREATED}\")
    file(STRINGS \"${QF_INSTALL_CREATED}\" created)
  endif()
  foreach(dir ${QF_INSTALL_DIRS})
    while(NOT dir STREQUAL \"\" AND NOT dir STREQUAL \".\" AND NOT dir STREQUAL \"/\")
      if(NOT EXISTS \"\${root}/\${dir}\")
        list(APPEND created \"\${root}/\${dir}\")
      endif()
      get_filename_component(dir \"\${dir}\" DIRECTORY)
    endwhile()
  endforeach()
  if(created)
    list(REMOVE_DUPLICATES created)
    list(JOIN created \"\\n\" text)
    file(WRITE \"${QF_INSTALL_CREATED}\" \"\${text}\\n\")
  endif()
")

add_custom_target(uninstall
                  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
                          -DCREATED=${QF_INSTALL_CREATED} -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
                  COMMENT "Removing what the install put there" VERBATIM)
