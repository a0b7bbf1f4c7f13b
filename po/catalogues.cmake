# The filter's message catalogues: po/LANGUAGE.po compiled with msgfmt
# (GNU gettext) into LANGUAGE/LC_MESSAGES/uescape-cli.mo, where the program
# looks for them from its own folder (see cli/translation.h): share/locale
# beside bin on Linux, in the build tree as installed; the folder locale
# beside the .exe on Windows. Included from cli/CMakeLists.txt.
find_program(UESCAPE_MSGFMT msgfmt NO_CMAKE_FIND_ROOT_PATH)
if(NOT UESCAPE_MSGFMT)
  message(FATAL_ERROR "msgfmt not found (Debian: gettext)")
endif()
if(WIN32)
  set(locale_folder ${CMAKE_CURRENT_BINARY_DIR}/locale)
else()
  set(locale_folder ${PROJECT_BINARY_DIR}/share/locale)
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS languages REGEX "^[^#]")
set(catalogues)
foreach(language ${languages})
  set(po ${PROJECT_SOURCE_DIR}/po/${language}.po)
  set(mo ${locale_folder}/${language}/LC_MESSAGES/uescape-cli.mo)
  # --check: the header, the format directives of every translation
  # (--check-format) and the like; a catalogue that fails stops the build.
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${locale_folder}/${language}/LC_MESSAGES
    COMMAND ${UESCAPE_MSGFMT} --check -o ${mo} ${po}
    DEPENDS ${po} VERBATIM)
  list(APPEND catalogues ${mo})
  if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
    include(GNUInstallDirs)
    install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
  endif()
endforeach()
add_custom_target(uescape_cli_catalogues ALL DEPENDS ${catalogues})
set(UESCAPE_CLI_LOCALE_FOLDER ${locale_folder})

# The template po/uescape-cli.pot made anew from the sources, and each
# catalogue brought up to it (new messages in it untranslated, changed ones
# fuzzy): cmake --build --preset release --target uescape_cli_update_catalogues
add_custom_target(uescape_cli_update_catalogues
  COMMAND ${PROJECT_SOURCE_DIR}/po/update-catalogues.sh
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
