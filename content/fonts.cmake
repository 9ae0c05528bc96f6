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

# The UI font of the demo: Latin-1, Cyrillic and the signs the demo's strings use, in two
# levels (16 pixels for window scale 1, 32 for scale 2), and a CJK sample from WenQuanYi
# (DejaVu has none): the ideographic comma and full stop, the hiragana, the katakana of
# "ゲーム" and a few Han ("日本語", "中文") and Hangul ("한국어") characters.
set(QN_UI_FONT_ARGS ${QN_DEMO_TTF} 16)
set(QN_UI_FONT_CJK_TTF /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
set(QN_UI_FONT_CODES
    --codes 32-126,160-255,0x400-0x45F,0x2026,0x2726,0x3001-0x3002,0x3041-0x3093,0x30B2,0x30E0,0x30FC,0x4E2D,0x6587,0x65E5,0x672C,0x8A9E,0xAD6D,0xC5B4,0xD55C
    --fallback ${QN_UI_FONT_CJK_TTF})
qn_content_generated(qnp fonts/ui_font.fnt
  COMMAND fontgen ${QN_UI_FONT_ARGS} @OUTPUT@.png @OUTPUT@ --image ui_font_image ${QN_UI_FONT_CODES}
          --mip1 32 @OUTPUT@.2x.png ui_font_2x_image
  DEPENDS fontgen)
qn_content_generated(qnp fonts/ui_font.png
  COMMAND fontgen ${QN_UI_FONT_ARGS} @OUTPUT@ @OUTPUT@.fnt ${QN_UI_FONT_CODES}
  DEPENDS fontgen)
qn_content_generated(qnp fonts/ui_font_2x.png
  COMMAND fontgen ${QN_DEMO_TTF} 32 @OUTPUT@ @OUTPUT@.fnt ${QN_UI_FONT_CODES}
  DEPENDS fontgen)

# The on-screen messages' font: the same sans, larger so a line reads at a glance in the
# band at the top of the screen, in two levels (24 pixels for window scale 1, 48 for 2):
# Latin-1, Cyrillic, and the dashes, quotes and ellipsis of the message texts. The
# messages are drawn with spacing coefficients of -1 and -2 (5 and 10 units less between
# characters and lines), so each cell carries that much padding.
set(QN_MESSAGE_FONT_CODES --codes 32-126,160-255,0x400-0x45F,0x2013-0x2014,0x2018-0x201E,0x2026)
qn_content_generated(qnp fonts/font02.fnt
  COMMAND fontgen ${QN_DEMO_TTF} 24 @OUTPUT@.png @OUTPUT@ --image font02_image ${QN_MESSAGE_FONT_CODES}
          --pad 5 10 --mip1 48 @OUTPUT@.2x.png font02_2x_image
  DEPENDS fontgen)
qn_content_generated(qnp fonts/font02.png
  COMMAND fontgen ${QN_DEMO_TTF} 24 @OUTPUT@ @OUTPUT@.fnt ${QN_MESSAGE_FONT_CODES} --pad 5 10
  DEPENDS fontgen)
qn_content_generated(qnp fonts/font02_2x.png
  COMMAND fontgen ${QN_DEMO_TTF} 48 @OUTPUT@ @OUTPUT@.fnt ${QN_MESSAGE_FONT_CODES} --pad 10 20
  DEPENDS fontgen)
