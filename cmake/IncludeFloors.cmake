# The floors of the house, checked on every include of the project (cmake -DROOT=<tree> -P
# IncludeFloors.cmake). Every folder includes from its own floor and the floors below it:
# platform/ and service/ at the bottom (xlsxreader/, resources/ and the .xls kit xls/ beside
# them), widgets/ on them, recipients/ on widgets/, app/ on top; the tests and the benchmarks
# may include anything. With one include root the build no longer stops an include that runs
# up a floor: this check does. An include names its folder from the root ("recipients/Excelutil.h");
# a bare name would be looked for beside the including file first, past the floors.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P IncludeFloors.cmake")
endif()

# Folder (the longest that fits wins) and the folders its files may include; "*" = any.
set(floors
  "xlsxreader/fuzz:xlsxreader,tests/xlsxreader"
  "xlsxreader:xlsxreader"
  "resources:resources"
  "platform:platform"
  "xls:xls,platform"
  "service:service,platform"
  "devservice:devservice,service,platform"
  "widgets:widgets,service,platform"
  "recipients:recipients,widgets,service,platform,xls,xlsxreader"
  "app:app,recipients,widgets,service,platform,xls,xlsxreader"
  "bench:*"
  "tests:*")

# The folder of FILE's floor, and what it may include.
function(floor_of file out_folder out_allowed)
  set(best "")
  set(best_allowed "")
  foreach(entry IN LISTS floors)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 folder)
    list(GET parts 1 allowed)
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" best_length)
    if(file MATCHES "^${folder}/" AND length GREATER best_length)
      set(best ${folder})
      string(REPLACE "," ";" best_allowed "${allowed}")
    endif()
  endforeach()
  set(${out_folder} "${best}" PARENT_SCOPE)
  set(${out_allowed} "${best_allowed}" PARENT_SCOPE)
endfunction()

# May a file whose floor allows ALLOWED include PATH?
function(may_include path allowed out)
  set(result FALSE)
  foreach(folder IN LISTS allowed)
    if(folder STREQUAL "*")
      set(result TRUE)
    elseif(path MATCHES "^${folder}/")
      set(result TRUE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

set(tops "")
foreach(entry IN LISTS floors)
  string(REGEX REPLACE "[:/].*" "" top "${entry}")
  list(APPEND tops ${top})
endforeach()
list(REMOVE_DUPLICATES tops)

set(faults "")
set(count 0)
foreach(top IN LISTS tops)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} LIST_DIRECTORIES false
    ${ROOT}/${top}/*.c ${ROOT}/${top}/*.cpp ${ROOT}/${top}/*.h ${ROOT}/${top}/*.hpp)
  foreach(file IN LISTS sources)
    floor_of(${file} folder allowed)
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      math(EXPR count "${count} + 1")
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" path "${line}")
      if(NOT path MATCHES "/")
        if(path MATCHES "\\.(h|hpp)$")
          list(APPEND faults "${file}: \"${path}\" names no folder: write it from the root (\"folder/${path}\"), or <${path}> for a header from outside")
        endif()
      elseif(NOT path MATCHES "^[a-z]+/" OR path MATCHES "(^|/)\\.\\.?/")
        list(APPEND faults "${file}: \"${path}\" is not written from the root")
      else()
        may_include(${path} "${allowed}" ok)
        if(NOT ok)
          list(APPEND faults "${file}: \"${path}\" runs up a floor (${folder}/ may include ${allowed})")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "includes against the floors:\n${text}")
endif()
message(STATUS "${count} includes keep to the floors")
