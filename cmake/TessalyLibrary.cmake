# tessaly_library(NAME [SOURCES file...] DEPS dep...): a static library of every .cpp/.h in the
# calling folder, plus the Qt resource files (*.qrc) in it and in its sub-folders, so that
# adding a source file never needs a CMake edit. SOURCES names the files of a folder that
# holds more than one library: the base names, each standing for its .cpp and .h. Headers are included from src/, e.g.
# #include "platform/db/Query.h". A folder without sources yet gives an interface library,
# so that the targets that name it still configure.
#
# Resources compiled into a static library must be pulled in by Q_INIT_RESOURCE(<qrc name>)
# in code that is linked anyway.

# When a file is added to or removed from a library, moc must scan the library again. Ninja
# builds with CMake 3.25 re-run that scan only for files it saw before, so a header added
# later (with Q_OBJECT) would get no meta-object code; forgetting the scan's timestamp when
# the list of files changes makes the next build scan again.
function(tessaly_rescan_for_moc_when_files_change name)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_files.txt)
  string(JOIN "\n" listing ${ARGN})
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT listing STREQUAL previous)
    file(WRITE ${list_file} "${listing}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
  endif()
endfunction()

function(tessaly_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(TRANSFORM ARG_SOURCES APPEND .cpp OUTPUT_VARIABLE sources)
    list(TRANSFORM ARG_SOURCES APPEND .h OUTPUT_VARIABLE headers)
    set(resources "")
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  endif()
  if(sources)
    add_library(${name} STATIC ${sources} ${headers} ${resources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    tessaly_rescan_for_moc_when_files_change(${name} ${sources} ${headers})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
