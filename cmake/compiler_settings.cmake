# Warnings and platform flags shared by every target of the project.
add_library(orvantis_warnings INTERFACE)
if(MSVC)
  target_compile_options(orvantis_warnings INTERFACE /W4 /permissive- /utf-8)
else()
  # Designated initializers that leave members to their defaults are the house
  # style; GCC 12 still reports each omitted member under -Wextra.
  target_compile_options(orvantis_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endif()

if(WIN32)
  # Wide Win32 API everywhere; no min/max macros.
  add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
endif()
