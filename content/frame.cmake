# The game frame's pictures and sounds: the loading screen, the five cursors, the event
# sounds and the music tracks. textures.cmake and sounds.cmake generate them with the
# demo's own (fragments are included in name order, so these lists exist by then).
# imagegen FORMAT OUTPUT WIDTH HEIGHT PATTERN [COLOUR1 [COLOUR2 [CELL]]]
# Flat colours for the loading screen; the cursors are painted, each in a colour of its own
# so they can be told apart by their pixels.
set(QN_FRAME_TEXTURES
  "textures/loading/loading_background.png|png-rgb|1366|768|solid|1a1030ff"
  "textures/loading/loading_spinner.png|png-rgba|64|64|checker|f0c040ff|a04010ff|16"
  # The game's loading indicator: turns while a view loads.
  "textures/loading/loading_image.png|png-rgba|48|48|checker|f0f0f0ff|40a0e0ff|12"
  "textures/cursors/cursor_default.png|png-rgba|32|32|cursor_default|ffffffff"
  "textures/cursors/cursor_hand.png|png-rgba|32|32|cursor_hand|ffd040ff"
  "textures/cursors/cursor_take.png|png-rgba|32|32|cursor_take|40e060ff"
  "textures/cursors/cursor_apply.png|png-rgba|32|32|cursor_apply|e04040ff"
  "textures/cursors/cursor_zoom.png|png-rgba|32|32|cursor_zoom|4080ffff")

# soundgen OUTPUT KIND CHANNELS RATE FRAMES [FREQUENCY [AMPLITUDE]]
# Short tones, one pitch per game event; the button click is a short click train.
set(QN_FRAME_SOUNDS
  "sounds/events/hos_item_found.ogg|tone|1|44100|11025|1320|0.4"
  "sounds/events/transition.ogg|tone|1|44100|11025|392|0.4"
  "sounds/events/closeup_opened.ogg|tone|1|44100|11025|587|0.4"
  "sounds/events/view_opened.ogg|tone|1|44100|11025|494|0.4"
  "sounds/events/item_action_done.ogg|tone|1|44100|11025|784|0.4"
  "sounds/events/hos_miss.ogg|tone|1|44100|8820|196|0.4"
  "sounds/events/notebook_page_turned.ogg|blips|1|44100|8820|660|0.3"
  "sounds/events/item_added.ogg|tone|1|44100|11025|1047|0.4"
  "sounds/events/notebook_closed.ogg|tone|1|44100|8820|330|0.4"
  "sounds/button_clicked.ogg|clicks|1|44100|4410|0|0.5"
  # The game's music: three short tunes on distinct base pitches, played in random order.
  "sounds/music/music_track1.ogg|music|1|44100|88200|262|0.4"
  "sounds/music/music_track2.ogg|music|1|44100|88200|330|0.4"
  "sounds/music/music_track3.ogg|music|1|44100|88200|392|0.4")
