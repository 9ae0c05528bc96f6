# Compiles one-include sources with a target's include folders: SDL, OpenGL and EGL
# headers must stop the build with the layer's message, while the engine's own and the
# standard headers still compile.
# cmake -DCXX=compiler -DINCLUDES="dir|dir|..." -DMESSAGE=text -DWORK=folder -P platform_boundary.cmake
string(REPLACE "|" ";" dirs "${INCLUDES}")
set(flags "")
foreach(dir ${dirs})
  list(APPEND flags "-I${dir}")
endforeach()

set(cases
  "SDL.h:stops" "SDL2/SDL.h:stops" "SDL_video.h:stops" "SDL2/SDL_opengl.h:stops"
  "GL/gl.h:stops" "GL/glcorearb.h:stops" "EGL/egl.h:stops" "KHR/khrplatform.h:stops"
  "vector:compiles" "platform/window_handle.h:compiles")
file(MAKE_DIRECTORY ${WORK})
set(failures "")
foreach(case ${cases})
  string(REPLACE ":" ";" parts "${case}")
  list(GET parts 0 header)
  list(GET parts 1 expected)
  if(header STREQUAL "platform/window_handle.h" AND NOT INCLUDES MATCHES "engine/src")
    continue()
  endif()
  set(source ${WORK}/probe.cpp)
  file(WRITE ${source} "#include <${header}>\nint main() { return 0; }\n")
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only ${flags} ${source}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(FIND "${out}" "${MESSAGE}" at)
  if(expected STREQUAL "stops" AND (result EQUAL 0 OR at EQUAL -1))
    string(APPEND failures "<${header}> did not stop the build with the layer's message:\n${out}\n")
  elseif(expected STREQUAL "compiles" AND NOT result EQUAL 0)
    string(APPEND failures "<${header}> did not compile:\n${out}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "every case held")
