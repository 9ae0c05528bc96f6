# Demo textures, written by tools/imagegen in every format the texture loader reads.
# imagegen FORMAT OUTPUT WIDTH HEIGHT PATTERN [COLOUR1 [COLOUR2 [CELL]]]
set(QN_DEMO_TEXTURES
  "textures/demo/checker_rgba.png|png-rgba|64|64|checker|ff8020ff|2040c080|8"
  "textures/demo/gradient_rgb.png|png-rgb|128|32|gradient|000000ff|40c0ffff"
  "textures/demo/rings.qnt|qnt2|64|64|rings|ffe0a0ff|603010ff"
  "textures/demo/checker_palette.qnt|qnt3|64|32|checker|20a040ff|f0f0f0ff|16"
  "textures/demo/rings.dds|dds-dxt5|64|64|rings|a0d0ffff|10204080"
  # The first demo room (content/zip/scenes/demo_room.xml): flat colours and 32-pixel
  # cells, so the room's pixels can be told apart.
  "textures/room/room_background.png|png-rgb|1366|768|solid|304050ff"
  "textures/room/room_lamp_strip.png|png-rgba|128|32|checker|ffd040ff|c02010ff|32"
  "textures/room/room_window_mask.png|png-rgba|128|128|solid|ffffffff"
  "textures/room/room_sky.png|png-rgb|256|256|checker|60a0ffff|e0f0ffff|32"
  "textures/room/room_ripple.png|png-rgba|64|64|rings|8080ffff|7f7fff00|8"
  "textures/room/room_door.png|png-rgb|64|128|solid|805020ff"
  # The toolkit's showcase windows (content/zip/ui/demo_*.lua): the scene-node widget's
  # badge, the scene lists' cards, masks and page buttons; flat colours, told apart by pixel.
  "textures/demo/ui_badge.png|png-rgba|48|48|rings|40e0a0ff|106040ff|6"
  "textures/demo/strip_card.png|png-rgb|100|80|solid|e0a040ff"
  "textures/demo/book_card.png|png-rgb|130|80|solid|60c0e0ff"
  "textures/demo/strip_mask.png|png-rgba|800|100|solid|ffffffff"
  "textures/demo/book_mask.png|png-rgba|300|100|solid|ffffffff"
  "textures/demo/page_button.png|png-rgb|40|40|solid|f0d040ff")
foreach(entry ${QN_DEMO_TEXTURES} ${QN_FRAME_TEXTURES} ${QN_INVENTORY_TEXTURES} ${QN_OPTIONS_TEXTURES}
              ${QN_NOTEBOOK_TEXTURES} ${QN_LOGO_PICTURES})
  string(REPLACE "|" ";" args "${entry}")
  list(POP_FRONT args relpath format)
  qn_content_generated(qnp ${relpath}
    COMMAND imagegen ${format} @OUTPUT@ ${args}
    DEPENDS imagegen)
endforeach()
