# The game's scripts: "views_lua" as text in the zip archive, and the same script
# precompiled by luac5.1 into the package archive as "views_luac", so both chunk kinds
# the game's Lua state reads come from the build.
find_program(QN_LUAC luac5.1 REQUIRED)
qn_content_generated(qnp scripts/views.luac
  COMMAND ${QN_LUAC} -s -o @OUTPUT@ ${CMAKE_CURRENT_SOURCE_DIR}/zip/scripts/views.lua
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/zip/scripts/views.lua)
