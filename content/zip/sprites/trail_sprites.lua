-- The picture a hint ribbon's trail stretches along its length: one cell, faint at its
-- tail (the left) and bright at its head; half its height is the ribbon's half width.
s_trail_png = {
    Image0 = "hint_trail_png",
    SrcRect0 = { 0, 0, 64, 16 },
    Size = { 64, 8 },
}
