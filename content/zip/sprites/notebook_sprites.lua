-- Pictures of the notebook and of its journal records: one white texel stretched to each
-- size, tinted by the windows and scenes that draw it, so every record is one flat colour
-- and its sprite's size is exactly the height the pages lay it out by.

local function paper(width, height)
    return { Image0 = "notebook_paper_png", SrcRect0 = { 4, 4, 12, 12 }, Size = { width, height } }
end

-- The open book over the whole workspace, and a page under each of its two page windows.
book_cover = paper(1366, 768)
book_page = paper(460, 500)
-- The section's tab beside the left page and the cover that hides the pages until then.
book_tab = paper(80, 80)

-- The journal's records, 400 wide, each as tall as its place on a page.
record_150 = paper(400, 150)
record_200 = paper(400, 200)
record_500 = paper(400, 500)
record_600 = paper(400, 600)
-- A record's title line.
record_title = paper(300, 14)

-- The arrows that turn the spreads.
notebook_arrow_left = { Image0 = "notebook_arrow_left_png", Size = { 60, 60 } }
notebook_arrow_right = { Image0 = "notebook_arrow_right_png", Size = { 60, 60 } }

-- The HUD's book, drawn by its scene.
hud_book = { Image0 = "hud_book_png", Size = { 80, 80 } }
