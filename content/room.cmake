# Textures of the first demo room (content/zip/scenes/demo_room.xml), written by
# tools/imagegen. Flat colours and 32-pixel cells, so the room's pixels can be told apart.
# imagegen FORMAT OUTPUT WIDTH HEIGHT PATTERN [COLOUR1 [COLOUR2 [CELL]]]
set(QN_ROOM_TEXTURES
  "textures/room/room_background.png|png-rgb|1366|768|solid|304050ff"
  "textures/room/room_lamp_strip.png|png-rgba|128|32|checker|ffd040ff|c02010ff|32"
  "textures/room/room_window_mask.png|png-rgba|128|128|solid|ffffffff"
  "textures/room/room_sky.png|png-rgb|256|256|checker|60a0ffff|e0f0ffff|32"
  "textures/room/room_ripple.png|png-rgba|64|64|rings|8080ffff|7f7fff00|8"
  "textures/room/room_door.png|png-rgb|64|128|solid|805020ff")
foreach(entry ${QN_ROOM_TEXTURES})
  string(REPLACE "|" ";" args "${entry}")
  list(POP_FRONT args relpath format)
  qn_content_generated(qnp ${relpath}
    COMMAND imagegen ${format} @OUTPUT@ ${args}
    DEPENDS imagegen)
endforeach()
