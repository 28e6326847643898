# The warnings of Korvel's own targets (korvel_warnings), for the program's
# builds on both systems and for the fuzz targets' alike; with KORVEL_WERROR
# every warning is an error. Qt's headers come in as system headers (the
# include folders of imported targets), so only Korvel's code is held to
# them; the code that moc, uic and rcc generate holds to them too.
#
# -Wsign-conversion is named as well: clang's -Wconversion holds it, GCC's
# does not for C++, and the GCC builds should find what the fuzz targets'
# clang build finds. -Wuseless-cast is GCC's alone (clang, not knowing it,
# would stop on it). Nothing of the set is left out. -Wmissing-declarations
# means GCC's check (a function defined without a declaration before it)
# only there; clang's namesake checks something else, and its equivalent,
# -Wmissing-prototypes, would refuse libFuzzer's entry point, which is
# never declared: the GCC builds check every unit the fuzz targets build.
add_library(korvel_warnings INTERFACE)
target_compile_options(korvel_warnings INTERFACE
    -Wall -Wextra -Wpedantic
    -Wshadow -Wformat=2 -Wcast-qual -Wmissing-declarations -Wsuggest-override
    -Wconversion -Wsign-conversion
    $<$<CXX_COMPILER_ID:GNU>:-Wuseless-cast>)
if(KORVEL_WERROR)
    target_compile_options(korvel_warnings INTERFACE -Werror)
endif()
