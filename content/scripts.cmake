# The demo world's handlers ("views_lua", written by tools/worldgen into the zip archive)
# precompiled by luac5.1 into the package archive as "views_luac", so both chunk kinds
# the game's Lua state reads come from the build.
find_program(QN_LUAC luac5.1 REQUIRED)
qn_content_generated(qnp scripts/views.luac
  COMMAND ${QN_LUAC} -s -o @OUTPUT@ ${QN_CONTENT_GEN_DIR}/zip/world/views.lua
  DEPENDS ${QN_CONTENT_GEN_DIR}/zip/world/views.lua)
