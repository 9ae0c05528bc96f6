-- One 64 x 64 sprite swaying across the middle of the window.
local run = dofile(love.filesystem.getSource() .. "/../frame_loop.lua")
local workload = { name = "sprite1", picture = "sprite.png" }

function workload.draw(frame)
  love.graphics.draw(workload.image, 1366 / 2 - 32 + 200 * math.sin(frame / 60), 768 / 2 - 32)
end

run(workload)
