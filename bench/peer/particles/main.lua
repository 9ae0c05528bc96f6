-- One emitter keeping N particles alive (argument, 10000 unless given): each lives 2 s,
-- thrown upwards within 45 degrees of the vertical from a 200 x 200 box in the middle of
-- the window and pulled down by gravity; the picture is a 16 x 16 soft disc.
local run = dofile(love.filesystem.getSource() .. "/../frame_loop.lua")
local workload = { name = "particles", picture = "disc.png" }
local system

function workload.load(_, count)
  count = tonumber(count) or 10000
  system = love.graphics.newParticleSystem(workload.image, count)
  system:setEmissionRate(count)
  system:setParticleLifetime(2)
  system:setEmitterLifetime(-1)
  system:setEmissionArea("uniform", 100, 100)
  system:setDirection(-math.pi / 2)
  system:setSpread(math.pi / 2)
  system:setSpeed(60)
  system:setLinearAcceleration(0, 40, 0, 40)
  system:start()
  -- 2.5 s on the 60 Hz clock, as ours: full, and the first particles have died.
  for _ = 1, 150 do system:update(1 / 60) end
end

function workload.update(dt) system:update(dt) end

function workload.draw() love.graphics.draw(system, 1366 / 2, 768 / 2) end

function workload.live() return system:getCount() end

run(workload)
