# Demo textures, written by tools/imagegen in every format the texture loader reads.
# imagegen FORMAT OUTPUT WIDTH HEIGHT PATTERN [COLOUR1 [COLOUR2 [CELL]]]
set(QN_DEMO_TEXTURES
  "textures/demo/checker_rgba.png|png-rgba|64|64|checker|ff8020ff|2040c080|8"
  "textures/demo/gradient_rgb.png|png-rgb|128|32|gradient|000000ff|40c0ffff"
  "textures/demo/rings.qnt|qnt2|64|64|rings|ffe0a0ff|603010ff"
  "textures/demo/checker_palette.qnt|qnt3|64|32|checker|20a040ff|f0f0f0ff|16"
  "textures/demo/rings.dds|dds-dxt5|64|64|rings|a0d0ffff|10204080")
foreach(entry ${QN_DEMO_TEXTURES})
  string(REPLACE "|" ";" args "${entry}")
  list(POP_FRONT args relpath format)
  qn_content_generated(qnp ${relpath}
    COMMAND imagegen ${format} @OUTPUT@ ${args}
    DEPENDS imagegen)
endforeach()
