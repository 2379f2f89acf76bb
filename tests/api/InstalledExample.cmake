# Installs the library's files of BUILD_DIR into a scratch prefix, builds examples/ there as an
# outside project with find_package(QFConvert), and checks that its document is byte for byte
# the one qfconvert-cli writes. Run as: cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK=...
# -DCLI=... -DCXX=... [-DLAUNCHER=ccache] [-DLETTERS=ON] -P InstalledExample.cmake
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

# A file with letters beyond ASCII, read as UTF-8: in a build with ICU (-DLETTERS=ON) the outside
# program writes their plain forms as qfconvert-cli does; without it the format is refused.
string(ASCII 195 182 o_umlaut)
string(ASCII 208 148 de)
file(WRITE ${WORK}/letters.csv "1,J${o_umlaut}rgen ${de}${de}\r\n2,plain\r\n")
execute_process(COMMAND ${WORK}/build/qfconvert-example ${WORK}/letters.csv ${WORK}/letters.qf 2=Text --utf-8
                RESULT_VARIABLE result ERROR_VARIABLE err)
if(LETTERS)
  execute_process(COMMAND ${CLI} convert ${WORK}/letters.csv --quiet --format utf-8 --output ${WORK}/letters-cli.qf
                          --map 2=Text RESULT_VARIABLE cli_result)
  file(READ ${WORK}/letters.qf ours)
  file(READ ${WORK}/letters-cli.qf theirs)
  if(NOT result EQUAL 0 OR NOT cli_result EQUAL 0 OR NOT ours STREQUAL theirs OR NOT ours MATCHES "Jorgen DD")
    message(FATAL_ERROR "letters outside the tree: exit ${result} (${err}) and ${cli_result}:\n${ours}")
  endif()
elseif(NOT result EQUAL 1 OR NOT err MATCHES "^letters unavailable: ")
  message(FATAL_ERROR "a letter format without ICU: exit ${result}, ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
