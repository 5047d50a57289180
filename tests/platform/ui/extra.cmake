# The SDL2 backend's tests need SDL's own headers to push events; without SDL2 they build empty.
if(SDL2_FOUND)
  target_link_libraries(test_ui PRIVATE PkgConfig::SDL2)
  target_compile_definitions(test_ui PRIVATE TAVELO_HAVE_SDL2=1)
endif()
