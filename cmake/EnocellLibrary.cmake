# enocell_library(NAME [USES library...] [QT module...] [LINKS target...])
#
# Builds the folder src/NAME (every .cpp, .h and .qrc in it) into the static
# library enocell_NAME, linked PRIVATE to the program's libraries it USES, the
# Qt modules it needs and any other targets (LINKS). A folder's code may
# include only its own headers and those of the libraries it uses: the
# layering test reads these links from the file written below and checks
# every include line against them, and that the libraries form no cycle.
# A new folder gets a CMakeLists.txt with one such call, added to
# src/CMakeLists.txt after the libraries it uses.
#
# The compiler keeps the layers too: a library is compiled against a folder of
# its own under build/include/ that holds links to its own folder and to those
# of the libraries below it that it reaches, and nothing else, so an include
# of a higher layer fails to compile in either form ("db/x.h" or <db/x.h>).
# src/ itself is on the include path only of what sits outside the program
# (tests, benchmarks, fuzzers), through the targets they link.

# The include folder for NAME that sees the folders FOLDERS of src/, as links.
function(enocell_include_folder name)
  set(dir ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(folder IN LISTS ARGN)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${dir}/${folder} SYMBOLIC)
  endforeach()
endfunction()

# The folders that LIBRARIES reach, themselves included, in RESULT.
function(enocell_reached_folders result)
  set(folders "")
  foreach(used IN LISTS ARGN)
    get_property(reached GLOBAL PROPERTY ENOCELL_REACHES_${used})
    list(APPEND folders ${used} ${reached})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${result} ${folders} PARENT_SCOPE)
endfunction()

# Warnings are errors in the program's own code, except in the fuzzing build,
# which another compiler makes only to feed inputs.
function(enocell_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(NOT ENOCELL_FUZZ)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(enocell_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;QT;LINKS")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(target enocell_${name})
  add_library(${target} STATIC ${sources})
  enocell_reached_folders(reached ${arg_USES})
  set_property(GLOBAL PROPERTY ENOCELL_REACHES_${name} ${reached})
  enocell_include_folder(${name} ${name} ${reached})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/include/${name})
  enocell_warnings(${target})
  foreach(used IN LISTS arg_USES)
    if(NOT TARGET enocell_${used})
      message(FATAL_ERROR "src/${name} uses ${used}, which is not a library below it in src/CMakeLists.txt")
    endif()
    target_link_libraries(${target} PRIVATE enocell_${used})
  endforeach()
  foreach(module IN LISTS arg_QT)
    target_link_libraries(${target} PRIVATE Qt6::${module})
  endforeach()
  target_link_libraries(${target} PRIVATE ${arg_LINKS})
  set_property(GLOBAL APPEND PROPERTY ENOCELL_LIBRARIES ${name})
  list(JOIN arg_USES " " uses)
  set_property(GLOBAL APPEND_STRING PROPERTY ENOCELL_LAYERS "${name}: ${uses}\n")
endfunction()

# enocell_program(TARGET SOURCE USES library... [QT module...])
# One of the programs, from a file directly in src/, checked like a folder.
function(enocell_program target source)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES;QT")
  add_executable(${target} ${PROJECT_SOURCE_DIR}/src/${source})
  # At the top of the build, where the README and the tests start them.
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  enocell_reached_folders(reached ${arg_USES})
  enocell_include_folder(${target} ${reached})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/include/${target})
  enocell_warnings(${target})
  foreach(used IN LISTS arg_USES)
    target_link_libraries(${target} PRIVATE enocell_${used})
  endforeach()
  foreach(module IN LISTS arg_QT)
    target_link_libraries(${target} PRIVATE Qt6::${module})
  endforeach()
  list(JOIN arg_USES " " uses)
  set_property(GLOBAL APPEND_STRING PROPERTY ENOCELL_LAYERS "${source}: ${uses}\n")
endfunction()
