-- Text presets of the demo: font, alignment, spacing and colour by name.
label = { font = "font2_fnt", halign = 1, valign = 0, xcoeff = 0, ycoeff = 0, wordWrap = 1, color = { 255, 208, 64, 255 } }
