-- The peer's side of a side-by-side workload, timed as sprite_window times ours: 30
-- frames of warm-up, then the wall-clock mean over the frames drawn on 60 Hz game steps.
--   love bench/peer/WORKLOAD PICTURES FRAMES [ARG]
-- A workload is {name, picture (a file of PICTURES, loaded as workload.image) or nil,
-- load(pictures, arg) or nil, update(dt) or nil, draw(frame), live() or nil}.
local warmup = 30

local function readFile(path)
  local file = assert(io.open(path, "rb"))
  local bytes = file:read("*a")
  file:close()
  return love.filesystem.newFileData(bytes, path:match("[^/]+$"))
end

return function(workload)
  workload.readFile = readFile
  function love.run()
    local args = love.arg.parseGameArguments(arg)
    local frames = tonumber(args[2]) or 300
    if workload.picture then
      workload.image = love.graphics.newImage(readFile(args[1] .. "/" .. workload.picture))
    end
    if workload.load then workload.load(args[1], args[3]) end
    local frame, start, updateSeconds = 0, love.timer.getTime(), 0
    return function()
      love.event.pump()
      for name in love.event.poll() do
        if name == "quit" then return 1 end
      end
      if frame == warmup then start = love.timer.getTime() end
      if workload.update then
        local before = love.timer.getTime()
        workload.update(1 / 60)
        if frame >= warmup then updateSeconds = updateSeconds + love.timer.getTime() - before end
      end
      love.graphics.origin()
      love.graphics.clear(0, 0, 0, 1)
      workload.draw(frame)
      love.graphics.present()
      frame = frame + 1
      if frame < warmup + frames then return nil end
      local seconds = love.timer.getTime() - start
      print(string.format("workload %s frames %d mean frame %.4f msec", workload.name, frames,
                          seconds * 1000 / frames))
      if workload.live then
        local live = workload.live()
        print(string.format("particles live %d update %.2f nsec/particle", live,
                            live > 0 and updateSeconds * 1e9 / frames / live or 0))
      end
      io.stdout:flush()
      return 0
    end
  end
end
