# Demo sprite atlas: a 128 x 64 checker of 32-pixel cells, so frames of 32 x 32 texels
# fall on single cells (written by tools/imagegen).
# imagegen FORMAT OUTPUT WIDTH HEIGHT PATTERN [COLOUR1 [COLOUR2 [CELL]]]
qn_content_generated(qnp sprites/sprite_atlas.png
  COMMAND imagegen png-rgba @OUTPUT@ 128 64 checker e04040ff 40a0e0ff 32
  DEPENDS imagegen)
