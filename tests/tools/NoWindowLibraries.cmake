# cmake -DTOOL=<executable> -P NoWindowLibraries.cmake: fails when the dynamic loader would
# load Qt Gui or Qt Widgets for TOOL. Qt Core must be listed, so that an empty or failed
# listing cannot pass.
execute_process(COMMAND ldd ${TOOL} OUTPUT_VARIABLE libraries ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${TOOL} failed: ${errors}")
endif()
if(NOT libraries MATCHES "libQt6Core")
  message(FATAL_ERROR "ldd ${TOOL} does not list Qt Core:\n${libraries}")
endif()
if(libraries MATCHES "libQt6(Gui|Widgets)[^ ]*")
  message(FATAL_ERROR "${TOOL} loads ${CMAKE_MATCH_0}:\n${libraries}")
endif()
