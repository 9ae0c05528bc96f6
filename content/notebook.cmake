# The notebook's generated content: the white paper its pages and records are cut from
# (tinted where they are drawn), the HUD's book with the ring its button lights, the arrows
# that turn the spreads, and the two particle effects that announce a new record at the book.
# imagegen FORMAT OUTPUT WIDTH HEIGHT PATTERN [COLOUR1 [COLOUR2 [CELL]]]
set(QN_NOTEBOOK_TEXTURES
  "textures/notebook/notebook_paper.png|png-rgba|16|16|solid|ffffffff"
  "textures/notebook/hud_book.png|png-rgba|80|80|hud_book|7a3a1eff"
  "textures/notebook/hud_book_ring.png|png-rgba|80|80|hud_book_ring|e0c070ff"
  "textures/notebook/notebook_arrow_left.png|png-rgba|60|60|notebook_arrow_left|f0d890ff"
  "textures/notebook/notebook_arrow_right.png|png-rgba|60|60|notebook_arrow_right|f0d890ff")
foreach(entry ${QN_NOTEBOOK_TEXTURES})
  string(REPLACE "|" ";" args "${entry}")
  list(POP_FRONT args relpath format)
  qn_content_generated(qnp ${relpath}
    COMMAND imagegen ${format} @OUTPUT@ ${args}
    DEPENDS imagegen)
endforeach()
foreach(name notebook_top_fx notebook_bottom_fx)
  qn_content_generated(zip effects/${name}.xml
    COMMAND fxgen ${name} @OUTPUT@
    DEPENDS fxgen)
endforeach()
