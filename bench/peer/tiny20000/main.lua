-- 20,000 sprites of 8 x 8 over the window, drifting right a pixel a frame.
local run = dofile(love.filesystem.getSource() .. "/../frame_loop.lua")
local workload = { name = "tiny20000", picture = "tiny.png" }

function workload.draw(frame)
  local draw, image = love.graphics.draw, workload.image
  for i = 0, 19999 do
    draw(image, (i * 53 + frame) % (1366 - 8), (i * 29) % (768 - 8))
  end
end

run(workload)
