# The trigger visualiser's pictures: rings and discs in colours of their own, so that each
# animation can be told apart by its pixels (the second colour is transparent).
# imagegen FORMAT OUTPUT WIDTH HEIGHT PATTERN [COLOUR1 [COLOUR2 [CELL]]]
foreach(entry
    "trigger_highlight_ring|48|48|rings|ffd050ff|00000000|6"
    "trigger_highlight_glint|32|32|rings|a0d8ffff|00000000|4"
    "trigger_marker_star|16|16|rings|ffffffff|00000000|3"
    "trigger_marker_dot|12|12|solid|50e050ff"
    "item_apply_frame|64|64|rings|ff8030ff|00000000|8")
  string(REPLACE "|" ";" args "${entry}")
  list(POP_FRONT args name)
  qn_content_generated(qnp textures/visualizer/${name}.png
    COMMAND imagegen png-rgba @OUTPUT@ ${args}
    DEPENDS imagegen)
endforeach()
