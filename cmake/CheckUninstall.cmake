# Installs the build tree BUILD_DIR into a scratch prefix that already holds a folder and a file
# of someone else's, runs the uninstall, and checks that exactly what was there before is left.
# Run as: cmake -DBUILD_DIR=... -DPREFIX=... -DSOURCE_DIR=... -P CheckUninstall.cmake
file(REMOVE_RECURSE ${PREFIX})
file(WRITE ${PREFIX}/share/applications/other.desktop "[Desktop Entry]\n")
file(MAKE_DIRECTORY ${PREFIX}/share/man/man1)
file(GLOB_RECURSE before LIST_DIRECTORIES true RELATIVE ${PREFIX} ${PREFIX}/*)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target uninstall
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the uninstall failed: ${result}\n${output}")
endif()
file(GLOB_RECURSE after LIST_DIRECTORIES true RELATIVE ${PREFIX} ${PREFIX}/*)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the uninstall left ${after}\nwhere the prefix held ${before}")
endif()
file(REMOVE_RECURSE ${PREFIX})
