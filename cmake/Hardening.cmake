# The hardening Debian builds its packages with (dpkg-buildflags): checked
# string and memory functions, a guard on stack buffers, and a relocation
# table made read-only once the program is loaded. For the optimised builds,
# the Release build and the package among them: the checked functions need
# the optimiser, and the sanitizers do their own checking.
if(NOT MSVC AND NOT QUENDAR_SANITIZE AND NOT QUENDAR_FUZZ)
  set(quendar_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  # A compiler that fortifies by default would otherwise warn of a redefinition.
  add_compile_options("$<${quendar_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
  add_link_options("$<${quendar_optimised}:LINKER:-z,relro;LINKER:-z,now>")
  unset(quendar_optimised)
endif()
