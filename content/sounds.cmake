# Demo sounds, synthesised by tools/soundgen as Ogg Vorbis at 44100 Hz.
# soundgen OUTPUT KIND CHANNELS RATE FRAMES [FREQUENCY [AMPLITUDE]]
# The demo room plays the chime (880 Hz) and the hum (220 Hz, looped); the tone files
# have exact frame counts (one block of 8192 frames, and one frame more).
set(QN_DEMO_SOUNDS
  "sounds/click.ogg|clicks|1|44100|11025|0|0.6"
  "sounds/ambience_loop.ogg|ambience|2|44100|176400|180|0.3"
  "sounds/music_loop.ogg|music|2|44100|88200|330|0.4"
  # The main menu's music, looped while the menu is up.
  "sounds/music/menu_sound.ogg|music|2|44100|176400|294|0.4"
  "sounds/voice_blips.ogg|blips|1|44100|39690|520|0.5"
  "sounds/chime.ogg|tone|1|44100|132300|880|0.5"
  "sounds/hum.ogg|tone|1|44100|44100|220|0.5"
  "sounds/tone_8192_mono.ogg|tone|1|44100|8192|441|0.5"
  "sounds/tone_8193_mono.ogg|tone|1|44100|8193|441|0.5"
  "sounds/tone_8192_stereo.ogg|tone|2|44100|8192|441|0.5"
  "sounds/tone_8193_stereo.ogg|tone|2|44100|8193|441|0.5")
foreach(entry ${QN_DEMO_SOUNDS} ${QN_FRAME_SOUNDS} ${QN_OPTIONS_SOUNDS})
  string(REPLACE "|" ";" args "${entry}")
  list(POP_FRONT args relpath)
  qn_content_generated(qnp ${relpath}
    COMMAND soundgen @OUTPUT@ ${args}
    DEPENDS soundgen)
endforeach()
