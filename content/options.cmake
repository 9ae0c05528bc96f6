# The options and difficulty windows: a white cell their UI scripts and scenes stretch and
# tint, and the two samples the volume sliders play. textures.cmake and sounds.cmake
# generate them with the demo's own (fragments are included in name order).
# imagegen FORMAT OUTPUT WIDTH HEIGHT PATTERN [COLOUR1 [COLOUR2 [CELL]]]
set(QN_OPTIONS_TEXTURES
  "textures/menus/options_white.png|png-rgba|8|8|solid|ffffffff")
# soundgen OUTPUT KIND CHANNELS RATE FRAMES [FREQUENCY [AMPLITUDE]]
set(QN_OPTIONS_SOUNDS
  # The sounds slider's sample: a short high tone.
  "sounds/menus/2_pliers.ogg|tone|1|44100|8820|1245|0.5"
  # The ambient slider's sample: a low knock.
  "sounds/menus/6_stone.ogg|tone|1|44100|8820|147|0.6")
