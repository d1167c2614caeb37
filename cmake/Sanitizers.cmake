# Sanitizer builds (presets asan, ubsan, tsan, fuzz).
#
# TIMBERLINE_KEEP_GL_DRIVERS: every program keeps GL driver modules loaded until exit, so
# LeakSanitizer names their frames and tests/support/lsan.supp can suppress the driver's
# leaks by module (tools/sanitize/KeepGlDriversLoaded.cpp). Set before any target.
option(TIMBERLINE_KEEP_GL_DRIVERS "Keep GL driver modules loaded until exit (leak checking)" OFF)
if(TIMBERLINE_KEEP_GL_DRIVERS)
  add_library(keep_gl_drivers OBJECT ${CMAKE_SOURCE_DIR}/tools/sanitize/KeepGlDriversLoaded.cpp)
  # Programs only: a library linked whole (tests' service_without_ads) would bring a second copy.
  link_libraries("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:keep_gl_drivers>" ${CMAKE_DL_LIBS})
  # The drivers are opened at run time, so the executable must offer its dlclose to them.
  add_link_options(LINKER:--export-dynamic-symbol=dlclose)
endif()
