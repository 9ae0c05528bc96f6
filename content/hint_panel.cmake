# The hint panel's generated content: the trail picture (white fading in from the left, so
# each ribbon's tail is faint), its sound, and the two particle effects of its ribbons (the
# flash where they arrive and the sparks on each trail's head).
qn_content_generated(qnp textures/hint/hint_trail.png
  COMMAND imagegen png-rgba @OUTPUT@ 64 16 gradient ffffff00 fff0c0ff
  DEPENDS imagegen)
qn_content_generated(qnp sounds/hint/hint_chime.ogg
  COMMAND soundgen @OUTPUT@ tone 1 44100 22050 1320 0.5
  DEPENDS soundgen)
foreach(name hint_flash hint_trail_head)
  qn_content_generated(zip effects/${name}.xml
    COMMAND fxgen ${name} @OUTPUT@
    DEPENDS fxgen)
endforeach()
