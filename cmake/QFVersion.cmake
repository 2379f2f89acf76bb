# The version in the forms its readers need, from project()'s version and QF_VERSION_PRE:
#   QF_VERSION_TEXT     "1.0 Beta 2"    what the programs and the man pages show
#   QF_VERSION_PACKAGE  "1.0~beta2"     the package's and the metainfo's, which sorts before "1.0"
# and the interface library qfversion, whose header QFVersion.h holds them for the programs; the
# library's public header takes the numbers and the text from qfconvert/version.h.
set(QF_VERSION_TEXT ${PROJECT_VERSION})
set(QF_VERSION_PACKAGE ${PROJECT_VERSION})
if(QF_VERSION_PRE)
  if(NOT QF_VERSION_PRE MATCHES "^([a-z]+)([0-9]+)$")
    message(FATAL_ERROR "QF_VERSION_PRE is a word and a number, such as beta2: ${QF_VERSION_PRE}")
  endif()
  string(SUBSTRING ${CMAKE_MATCH_1} 0 1 first)
  string(SUBSTRING ${CMAKE_MATCH_1} 1 -1 rest)
  string(TOUPPER ${first} first)
  string(APPEND QF_VERSION_TEXT " ${first}${rest} ${CMAKE_MATCH_2}")
  string(APPEND QF_VERSION_PACKAGE "~${QF_VERSION_PRE}")
endif()

set(QF_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/templates/QFVersion.h.in ${QF_GENERATED_DIR}/QFVersion.h @ONLY)
add_library(qfversion INTERFACE)
target_include_directories(qfversion INTERFACE ${QF_GENERATED_DIR})

# A version without a minor or patch part counts it as 0.
set(QF_VERSION_MINOR_NUMBER 0)
set(QF_VERSION_PATCH_NUMBER 0)
if(NOT PROJECT_VERSION_MINOR STREQUAL "")
  set(QF_VERSION_MINOR_NUMBER ${PROJECT_VERSION_MINOR})
endif()
if(NOT PROJECT_VERSION_PATCH STREQUAL "")
  set(QF_VERSION_PATCH_NUMBER ${PROJECT_VERSION_PATCH})
endif()
set(QF_PUBLIC_GENERATED_DIR ${QF_GENERATED_DIR}/include)
configure_file(${CMAKE_CURRENT_LIST_DIR}/templates/qfconvert_version.h.in
               ${QF_PUBLIC_GENERATED_DIR}/qfconvert/version.h @ONLY)
