# Adds the project to a host project with add_subdirectory, configures the host and builds
# the archive tool: the project's folders must be its own, not the host's.
# cmake -DSOURCE=checkout -DWORK=folder -DGENERATOR=name -DCC=compiler -DCXX=compiler
#   [-DLAUNCHER=ccache] -P subproject.cmake
set(host ${WORK}/host)
set(build ${WORK}/build)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${host})
file(WRITE ${host}/CMakeLists.txt "cmake_minimum_required(VERSION 3.22)
project(host CXX C)
add_subdirectory(\"${SOURCE}\" quorvale)
")

set(options -DQN_BUILD_TESTS=OFF -DQN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX})
if(LAUNCHER)
  list(APPEND options -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${host} -B ${build} -G ${GENERATOR} ${options}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the host project did not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target qnpack
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "qnpack did not build inside the host project:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "the project builds as a subproject")
