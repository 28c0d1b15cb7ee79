# cmake -DLUPDATE=... -DLRELEASE=... -DTS=tree.ts -DSOURCES=folder -DWORK=copy.ts -DQM=out.qm -P
#
# Compiles a translation of the tree after checking that it translates every
# text of the sources: a copy of it gets the sources' texts (lupdate), and
# lrelease's report on the copy must count no text without a finished
# translation. The .qm is replaced only when it changes.
file(COPY_FILE ${TS} ${WORK})
execute_process(
  COMMAND ${LUPDATE} ${SOURCES} -extensions cpp,h -locations none -source-language zh_CN -ts ${WORK}
  OUTPUT_VARIABLE updated ERROR_VARIABLE updated RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "lupdate failed on ${TS}:\n${updated}")
endif()
get_filename_component(name ${TS} NAME)
if(NOT updated MATCHES "\\(([0-9]+) new and [0-9]+ already existing\\)")
  message(FATAL_ERROR "lupdate's report on ${name} is not understood:\n${updated}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL 0)
  message(FATAL_ERROR "${CMAKE_MATCH_1} text(s) of the sources are missing from translations/${name}: "
                      "build the target tessivar_update_translations and translate them")
endif()

execute_process(COMMAND ${LRELEASE} ${WORK} -qm ${QM}.new
                OUTPUT_VARIABLE released ERROR_VARIABLE released RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "lrelease failed on ${TS}:\n${released}")
endif()
if(NOT released MATCHES "Generated ([0-9]+) translation\\(s\\) \\(([0-9]+) finished and ([0-9]+) unfinished\\)")
  message(FATAL_ERROR "lrelease's report on ${name} is not understood:\n${released}")
endif()
set(unfinished ${CMAKE_MATCH_3})
set(untranslated 0)
if(released MATCHES "Ignored ([0-9]+) untranslated source text")
  set(untranslated ${CMAKE_MATCH_1})
endif()
if(NOT unfinished EQUAL 0 OR NOT untranslated EQUAL 0)
  file(REMOVE ${QM}.new)
  message(FATAL_ERROR "translations/${name} leaves texts untranslated (${unfinished} unfinished, "
                      "${untranslated} without a translation):\n${released}")
endif()
file(COPY_FILE ${QM}.new ${QM} ONLY_IF_DIFFERENT)
file(REMOVE ${QM}.new)
