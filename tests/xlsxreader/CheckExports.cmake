# Checks that the library exports exactly the eleven functions of Tabulon.h.
# cmake -DLIBRARY=<libtabulon.so> -DNM=<nm> -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only --extern-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n ]+\n" lines "${symbols}")
set(names)
foreach(line ${lines})
  string(STRIP "${line}" name)
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected GetCopyRight_ GetRecordByIndex_ GetRecordCount_ GetSheetByIndex_ GetSheetByName_
  GetSheetCount_ GetSheetName_ GetValueCount_ GetValue_ LoadXLSX_ UnloadXLSX_)
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "libtabulon.so exports:\n  ${names}\nexpected:\n  ${expected}")
endif()
message(STATUS "libtabulon.so exports exactly: ${names}")
