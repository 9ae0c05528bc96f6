-- A screen of text: 40 lines of 50 characters in DejaVu Sans at 14 pixels, white on black.
local run = dofile(love.filesystem.getSource() .. "/../frame_loop.lua")
local workload = { name = "text2000" }
local font
local lines = {}

function workload.load()
  font = love.graphics.newFont(workload.readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 14)
  love.graphics.setFont(font)
  local words = "the ember vault opens at dusk when the lamps are lit, "
  for i = 0, 39 do
    -- Each line starts a few words further on, as ours.
    local line = words:sub((i * 7) % #words + 1)
    while #line < 50 do line = line .. words end
    lines[i + 1] = line:sub(1, 50)
  end
end

function workload.draw()
  local height = font:getHeight()
  for i, line in ipairs(lines) do love.graphics.print(line, 20, 20 + (i - 1) * height) end
end

run(workload)
