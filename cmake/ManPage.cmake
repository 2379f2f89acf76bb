# Writes a man page from a program's own --help texts, so that the page says what the program
# does. Run as: cmake -DPROGRAM=... -DNAME=... -DSUMMARY=... [-DCOMMANDS=a;b] -DOUTPUT=...
# -P ManPage.cmake. The whole help, and each command's, is kept as set lines.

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

execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
string(TOUPPER "${NAME}" title)
qf_roff("${SUMMARY}" summary)
qf_help(help)
string(CONCAT page ".TH ${title} 1 \"\" \"${version}\" \"User Commands\"\n"
         ".SH NAME\n${NAME} \\- ${summary}\n"
         ".SH DESCRIPTION\n.nf\n${help}\n.fi\n")
if(COMMANDS)
  string(APPEND page ".SH COMMANDS\n")
  foreach(command ${COMMANDS})
    qf_help(command_help ${command})
    string(APPEND page ".SS ${command}\n.nf\n${command_help}\n.fi\n")
  endforeach()
endif()
if(SEE_ALSO)
  string(APPEND page ".SH SEE ALSO\n${SEE_ALSO}\n")
endif()
file(WRITE ${OUTPUT} "${page}")
