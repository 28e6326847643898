# Every program the Windows build ships carries the application manifest
# (resources/windows/korvel.manifest): korvel_windows_manifest(TARGET) embeds
# it and adds the program to the list the manifest test reads back
# (the global property KORVEL_SHIPPED_PROGRAMS).
set(KORVEL_WINDOWS_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/korvel.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/manifest.rc.in
    ${PROJECT_BINARY_DIR}/korvel_manifest.rc @ONLY)

function(korvel_windows_manifest target)
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/korvel_manifest.rc)
    set_property(SOURCE ${PROJECT_BINARY_DIR}/korvel_manifest.rc APPEND PROPERTY
        OBJECT_DEPENDS ${KORVEL_WINDOWS_MANIFEST})
    set_property(GLOBAL APPEND PROPERTY KORVEL_SHIPPED_PROGRAMS ${target})
endfunction()
