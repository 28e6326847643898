# The Windows build runs its programs under Wine, in a prefix of the
# project's own (KORVEL_WINE_PREFIX, which tools/windows.sh makes once).
# Configures build/windows/wine-run, which starts a program of this build
# with the Qt and MinGW run-time DLLs on its path, and makes it CTest's
# emulator.
set(KORVEL_WINE_PREFIX "" CACHE PATH "The Wine prefix the Windows build's programs run in")
if(NOT KORVEL_WINE_PREFIX)
    message(FATAL_ERROR "KORVEL_WINE_PREFIX is not set: build for Windows with tools/windows.sh")
endif()

# `path` (a path on this machine) as Wine's Z: drive names it.
function(korvel_wine_path out path)
    string(REPLACE "/" "\\" windows_path "${path}")
    set(${out} "Z:${windows_path}" PARENT_SCOPE)
endfunction()

# Where the DLLs the programs need are: Qt's, and the compiler's run-time.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
    OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
    OUTPUT_VARIABLE libwinpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(KORVEL_MINGW_GCC_DLL_DIR "${libstdcxx}" DIRECTORY)
get_filename_component(KORVEL_MINGW_THREAD_DLL_DIR "${libwinpthread}" DIRECTORY)
set(KORVEL_QT_BIN_DIR "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
set(KORVEL_QT_PLUGIN_DIR "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")

korvel_wine_path(KORVEL_WINE_QT_BIN_DIR "${KORVEL_QT_BIN_DIR}")
korvel_wine_path(KORVEL_WINE_GCC_DLL_DIR "${KORVEL_MINGW_GCC_DLL_DIR}")
korvel_wine_path(KORVEL_WINE_THREAD_DLL_DIR "${KORVEL_MINGW_THREAD_DLL_DIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${PROJECT_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)

# The Qt settings a test needs under Wine besides the common environment:
# Qt's plugins; fonts for the offscreen platform, which on Windows reads
# them from this folder only; and the test's output and Qt's messages
# written to the program's standard streams, which CTest reads, rather than
# to the debugger's log, where Qt sends them when no console is attached.
korvel_wine_path(plugin_dir "${KORVEL_QT_PLUGIN_DIR}")
korvel_wine_path(font_dir "/usr/share/fonts/truetype/liberation")
set(KORVEL_WINE_TEST_ENVIRONMENT
    "QT_PLUGIN_PATH=${plugin_dir};QT_QPA_FONTDIR=${font_dir};QT_FORCE_STDERR_LOGGING=1")
