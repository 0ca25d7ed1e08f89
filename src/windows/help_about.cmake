# The help window, the about window and the address of the maker's page.
target_sources(windows_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/help_pages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/turl.cpp
)

set(PELLAMY_HOMEPAGE "" CACHE STRING
    "The maker's page the about window and the brand banner open; empty: the manual")

if(NOT PELLAMY_FUZZ)
    # The manual is found beside the installed program through the path from the program's
    # folder to the documentation folder, where the install puts it.
    file(RELATIVE_PATH doc_from_programs ${PELLAMY_FULL_GAMESDIR} ${CMAKE_INSTALL_FULL_DOCDIR})
    target_sources(windows PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/about_form.cpp
        ${CMAKE_CURRENT_LIST_DIR}/about_form.h
        ${CMAKE_CURRENT_LIST_DIR}/help_form.cpp
        ${CMAKE_CURRENT_LIST_DIR}/help_form.h
        ${CMAKE_CURRENT_LIST_DIR}/makers_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/help_about.qrc
    )
    set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/makers_page.cpp PROPERTIES
        COMPILE_DEFINITIONS
        "PELLAMY_HOMEPAGE=\"${PELLAMY_HOMEPAGE}\";PELLAMY_DOC_FROM_PROGRAMS=\"${doc_from_programs}\";PELLAMY_SOURCE_DOCS=\"${PROJECT_SOURCE_DIR}/docs\"")
endif()
