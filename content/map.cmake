# The locations map's generated pictures: the parchment with its roads (a painted picture of
# tools/imagegen) and a white cell its scene stretches and tints for the places and marks.
qn_content_generated(qnp textures/map/map_background.png
  COMMAND imagegen png-rgb @OUTPUT@ 1366 768 map_background c8b088ff
  DEPENDS imagegen)
qn_content_generated(qnp textures/map/map_white.png
  COMMAND imagegen png-rgba @OUTPUT@ 8 8 solid ffffffff
  DEPENDS imagegen)
