# quendar_warnings(target): the project's warnings for one target.
# GCC and Clang: -Wall -Wextra -Wshadow -Wconversion. The MSVC equivalents
# are /W4 (with /w14242 /w14244 /w14267 for conversions, /w14456-/w14459 for
# shadowing); QUENDAR_WERROR makes them errors (/WX there).
option(QUENDAR_WERROR "Treat compiler warnings as errors" OFF)

function(quendar_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /w14242 /w14244 /w14267 /w14456 /w14457 /w14458 /w14459)
    if(QUENDAR_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion)
    if(QUENDAR_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
