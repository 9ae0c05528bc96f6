-- Text presets of the demo: font, alignment, spacing and colour by name.
label = { font = "font2_fnt", halign = 1, valign = 0, xcoeff = 0, ycoeff = 0, wordWrap = 1, color = { 255, 208, 64, 255 } }
-- The intro movie's skip label (top right) and subtitles (centred at the bottom).
skip_label = { font = "ui_font_fnt", halign = 0, valign = 0, xcoeff = 0, ycoeff = 0, wordWrap = 0, color = { 255, 255, 255, 255 } }
subtitles = { font = "ui_font_fnt", halign = 1, valign = 1, xcoeff = 0, ycoeff = 0, wordWrap = 1, color = { 255, 232, 64, 255 } }
-- The cut scenes' "SKIP" caption (top right, over the upper bar).
cut_scene_skip = { font = "ui_font_fnt", halign = 0, valign = 0, xcoeff = 0, ycoeff = 0, wordWrap = 0, color = { 255, 200, 120, 255 } }
-- The rows of the profile dialog's list of players.
profile_row = { font = "ui_font_fnt", halign = 1, valign = 1, xcoeff = 0, ycoeff = 0, wordWrap = 0, color = { 255, 255, 255, 255 } }
-- The rows of the demo's list view.
list_row = { font = "ui_font_fnt", halign = 1, valign = 1, xcoeff = 0, ycoeff = 0, wordWrap = 0, color = { 232, 232, 240, 255 } }
