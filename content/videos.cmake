# Demo videos, encoded by tools/videogen as Ogg Theora.
# videogen OUTPUT KIND WIDTH HEIGHT FPS FRAMES [CHROMA [Y U V]]
# The intro movie: three seconds at 25 fps (dark red, blue, then a gradient), with its
# sound track as a separate Ogg Vorbis file. The 4:4:4 clip is one the player refuses;
# the 640 x 360 clip is the decoding benchmark's.
set(QN_DEMO_VIDEOS
  "videos/intro.ogv|intro|320|240|25|75"
  "videos/chroma444.ogv|flat|64|64|25|10|444|120|90|160"
  "videos/bench_640x360.ogv|gradient|640|360|25|50")
foreach(entry ${QN_DEMO_VIDEOS})
  string(REPLACE "|" ";" args "${entry}")
  list(POP_FRONT args relpath)
  qn_content_generated(qnp ${relpath}
    COMMAND videogen @OUTPUT@ ${args}
    DEPENDS videogen)
endforeach()
qn_content_generated(qnp videos/intro_track.ogg
  COMMAND soundgen @OUTPUT@ music 2 44100 132300 330 0.4
  DEPENDS soundgen)
