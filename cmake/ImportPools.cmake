# Imports the official publications of the pools that ship with the program:
#   cmake -DIMPORTER=zorvane-import -DSHIPPED=DIR -DDATA_DIR=DIR
#         -DPUBLICATIONS=a.pdf|b.docx -DSTAMP=FILE -P ImportPools.cmake
#
# SHIPPED is made afresh with exactly the shipped pools and their figures:
# it is what is installed. DATA_DIR is the data folder beside the built
# program; it gets the same, unless pools were imported there since (with
# Import… in the built program), in which case the importer adds the shipped
# pools beside them, as it would for a user.
# A failure stops the build with the importer's own one-line message.

string(REPLACE "|" ";" publications "${PUBLICATIONS}")

function(import_into folder publication)
  get_filename_component(name "${publication}" NAME)
  execute_process(COMMAND "${IMPORTER}" --data-dir "${folder}" -- "${publication}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    string(STRIP "${error}" error)
    message(FATAL_ERROR "The pool of \"${name}\" could not be made: ${error}")
  endif()
endfunction()

# What the data folder listed when it last got the shipped pools alone.
set(shipped_catalogue "")
if(EXISTS "${SHIPPED}/exams/exams")
  file(READ "${SHIPPED}/exams/exams" shipped_catalogue)
endif()

file(REMOVE_RECURSE "${SHIPPED}")
file(MAKE_DIRECTORY "${SHIPPED}/exams" "${SHIPPED}/images")
foreach(publication IN LISTS publications)
  import_into("${SHIPPED}" "${publication}")
endforeach()

set(listed "")
if(EXISTS "${DATA_DIR}/exams/exams")
  file(READ "${DATA_DIR}/exams/exams" listed)
endif()
if(listed STREQUAL "" OR listed STREQUAL shipped_catalogue)
  file(REMOVE_RECURSE "${DATA_DIR}/exams" "${DATA_DIR}/images")
  file(COPY "${SHIPPED}/exams" "${SHIPPED}/images" DESTINATION "${DATA_DIR}")
else()
  foreach(publication IN LISTS publications)
    import_into("${DATA_DIR}" "${publication}")
  endforeach()
endif()

file(TOUCH "${STAMP}")
