# Build speed. A cold build compiles a few hundred files and links some eighty programs, twice in
# CI (normal and sanitized), on machines that may have only two cores.

# GNU ld spends most of a link reading debug information and the sanitizer runtimes; lld does the
# same work several times faster. Debian ships it as the package lld.
option(SUITE_LLD "Link with lld when the compiler accepts it" ON)
if(SUITE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld SUITE_HAVE_LLD)
  if(SUITE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Line tables are what backtraces and sanitizer reports need (function, file and line); full debug
# information (types, variables) roughly doubles the size of every object file and the time spent
# writing and linking it. Target options come after CMAKE_CXX_FLAGS_<CONFIG>, so -g1 overrides -g.
option(SUITE_LINE_TABLES_ONLY "Debug information as line tables only (-g1), as in CI" OFF)
if(SUITE_LINE_TABLES_ONLY)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()
