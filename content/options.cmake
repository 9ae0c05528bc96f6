# The options and difficulty windows: a white cell their UI scripts and scenes stretch and
# tint, and the two samples the volume sliders play (soundgen, as in sounds.cmake).
qn_content_generated(qnp textures/menus/options_white.png
  COMMAND imagegen png-rgba @OUTPUT@ 8 8 solid ffffffff
  DEPENDS imagegen)
set(QN_OPTIONS_SOUNDS
  # The sounds slider's sample: a short high tone.
  "sounds/menus/2_pliers.ogg|tone|1|44100|8820|1245|0.5"
  # The ambient slider's sample: a low knock.
  "sounds/menus/6_stone.ogg|tone|1|44100|8820|147|0.6")
foreach(entry ${QN_OPTIONS_SOUNDS})
  string(REPLACE "|" ";" args "${entry}")
  list(POP_FRONT args relpath)
  qn_content_generated(qnp ${relpath}
    COMMAND soundgen @OUTPUT@ ${args}
    DEPENDS soundgen)
endforeach()
