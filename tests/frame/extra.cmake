# The real libtavelo.so, loaded as a container loads it, is tested in a program of its own:
# it needs every module of the library built, which the other frame tests do not.
tavelo_library_test(frame_library ${CMAKE_CURRENT_SOURCE_DIR}/frame/library/LoadedLibraryTest.cpp
  tavelo_frame)
