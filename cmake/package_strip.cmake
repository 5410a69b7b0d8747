# Run by cpack before it packs (CPACK_PRE_BUILD_SCRIPTS): takes the compiler's
# .comment and .note sections out of the packaged programs, as Debian's own
# package builds do; the symbols are already stripped.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/vitrelle")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_VITRELLE_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot strip ${program}")
  endif()
endforeach()
