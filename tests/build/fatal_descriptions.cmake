# Every fatal error says what is wrong: no call of reportAssert in the engine or the game
# passes an empty description.
#   cmake -DROOT=<source folder> -P fatal_descriptions.cmake
file(GLOB_RECURSE sources ${ROOT}/engine/*.cpp ${ROOT}/engine/*.h ${ROOT}/game/*.cpp ${ROOT}/game/*.h)
set(found "")
foreach(source ${sources})
  file(READ ${source} text)
  if(text MATCHES "reportAssert\\([^,;)]*,[ \t\r\n]*\"\"")
    list(APPEND found ${source})
  endif()
endforeach()
if(found)
  string(REPLACE ";" "\n  " found "${found}")
  message(FATAL_ERROR "reportAssert with an empty description in:\n  ${found}")
endif()
