# The program's translations: each .ts file in translations/ is brought up to
# date with the texts of the sources (lupdate, in a copy in the build folder),
# checked and compiled (lrelease) and embedded in a target as a resource, at
# ":/i18n/<name>.qm". The build fails when a source text has no finished
# translation in the tree's file, so no text ships untranslated.
#
# The target tessivar_update_translations adds the sources' new texts to the
# tree's files (unfinished, for a translator to fill in) and drops the ones
# the sources no longer have.

find_program(TESSIVAR_LUPDATE lupdate HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
find_program(TESSIVAR_LRELEASE lrelease HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)

set(tessivar_translations_source_root ${PROJECT_SOURCE_DIR}/src)
file(GLOB tessivar_translation_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/translations/*.ts)
set(tessivar_lupdate_options -extensions cpp,h -locations none -source-language zh_CN)

add_custom_target(tessivar_update_translations
  COMMAND ${TESSIVAR_LUPDATE} ${tessivar_translations_source_root} ${tessivar_lupdate_options}
          -no-obsolete -ts ${tessivar_translation_files}
  COMMENT "Bringing the translations in translations/ up to date with the sources"
  VERBATIM)

# tessivar_embed_translations(TARGET): every translation, checked, in TARGET's resources.
function(tessivar_embed_translations target)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${tessivar_translations_source_root}/*.cpp
       ${tessivar_translations_source_root}/*.h)
  set(compiled)
  set(checked)
  foreach(ts IN LISTS tessivar_translation_files)
    get_filename_component(name ${ts} NAME_WE)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/i18n/${name}.qm)
    # The .qm is rewritten only when it changes: the resource is not made
    # again for every change to a source.
    add_custom_command(OUTPUT ${qm}.checked BYPRODUCTS ${qm}
      COMMAND ${CMAKE_COMMAND} -DLUPDATE=${TESSIVAR_LUPDATE} -DLRELEASE=${TESSIVAR_LRELEASE}
              -DTS=${ts} -DSOURCES=${tessivar_translations_source_root}
              -DWORK=${CMAKE_CURRENT_BINARY_DIR}/i18n/${name}.ts -DQM=${qm}
              -P ${PROJECT_SOURCE_DIR}/cmake/CheckedTranslation.cmake
      COMMAND ${CMAKE_COMMAND} -E touch ${qm}.checked
      DEPENDS ${ts} ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckedTranslation.cmake
      COMMENT "Checking and compiling translations/${name}.ts"
      VERBATIM)
    list(APPEND compiled ${qm})
    list(APPEND checked ${qm}.checked)
  endforeach()
  add_custom_target(${target}_translations DEPENDS ${checked})
  add_dependencies(${target} ${target}_translations)
  qt_add_resources(${target} tessivar_translations PREFIX /i18n
                   BASE ${CMAKE_CURRENT_BINARY_DIR}/i18n FILES ${compiled})
endfunction()
