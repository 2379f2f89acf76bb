# Writes a man page from its template and the program's own --help texts, so that its OPTIONS
# say what the program does. Run as: cmake -DPROGRAM=... -DTEMPLATE=... -DVERSION=...
# [-DCOMMANDS=a;b] [-DHELP=path] -DOUTPUT=... -P ManPage.cmake
# The template's @OPTIONS@ (inside .nf) gets the whole help and each command's, as set lines;
# @DATE@ the build's date (SOURCE_DATE_EPOCH where it is set), @VERSION@ the version.

# The text as roff: backslashes escaped, no line taken for a request.
function(qf_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(qf_help out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE result
                  ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed: ${result}")
  endif()
  string(REGEX REPLACE "\n+$" "" text "${text}")
  qf_roff("${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

qf_help(OPTIONS)
foreach(command ${COMMANDS})
  qf_help(command_help ${command})
  string(APPEND OPTIONS "\n.fi\n.SS ${command}\n.nf\n${command_help}")
endforeach()
string(TIMESTAMP DATE "%Y-%m-%d" UTC)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
