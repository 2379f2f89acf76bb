# Installs the library's files of BUILD_DIR into a scratch prefix, builds examples/ there as an
# outside project with find_package(QFConvert), and checks that its document is byte for byte
# the one qfconvert-cli writes. Run as: cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK=...
# -DCLI=... -DCXX=... [-DLAUNCHER=ccache] -P InstalledExample.cmake
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component qfconvert_dev
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(launcher)
if(LAUNCHER)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK}/build -DCMAKE_PREFIX_PATH=${prefix}
                        -DCMAKE_CXX_COMPILER=${CXX} ${launcher} -DCMAKE_BUILD_TYPE=Release
                RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(result EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build RESULT_VARIABLE result OUTPUT_VARIABLE log
                  ERROR_VARIABLE log)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the example does not build against the installed package:\n${log}")
endif()

set(import ${SOURCE_DIR}/docs/sample-contacts.csv)
execute_process(COMMAND ${WORK}/build/qfconvert-example ${import} ${WORK}/ours.qf 1=To:Name 2=Text 6=Date
                RESULT_VARIABLE result ERROR_VARIABLE err)
execute_process(COMMAND ${CLI} convert ${import} --quiet --output ${WORK}/theirs.qf
                        --map 1=To:Name --map 2=Text --map 6=Date RESULT_VARIABLE cli_result)
if(NOT result EQUAL 0 OR NOT cli_result EQUAL 0)
  message(FATAL_ERROR "exit ${result} (${err}) and ${cli_result}")
endif()
file(SHA256 ${WORK}/ours.qf ours)
file(SHA256 ${WORK}/theirs.qf theirs)
file(SIZE ${WORK}/ours.qf size)
if(NOT ours STREQUAL theirs OR size EQUAL 0)
  message(FATAL_ERROR "the example's document differs from qfconvert-cli's")
endif()

# Outside the tree the letters module is not where the engine looks for it: a letter format is
# refused, with the reason, rather than converted without its letters.
execute_process(COMMAND ${WORK}/build/qfconvert-example ${import} ${WORK}/letters.qf 2=Text --utf-8
                RESULT_VARIABLE result ERROR_VARIABLE err)
if(NOT result EQUAL 1 OR NOT err MATCHES "^letters unavailable: ")
  message(FATAL_ERROR "a letter format outside the tree: exit ${result}, ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
