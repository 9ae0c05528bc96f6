# The bitmap fonts: one atlas rasterised by tools/fontgen from the DejaVu package, shared
# by "system_font_fnt" and "font2_fnt" (they list the same glyphs).
set(QN_DEMO_TTF /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
qn_content_generated(qnp fonts/font2.png
  COMMAND fontgen ${QN_DEMO_TTF} 14 @OUTPUT@ @OUTPUT@.lua
  DEPENDS fontgen)
foreach(table system_font font2)
  qn_content_generated(qnp fonts/${table}.fnt
    COMMAND fontgen ${QN_DEMO_TTF} 14 @OUTPUT@.png @OUTPUT@
    DEPENDS fontgen)
endforeach()
