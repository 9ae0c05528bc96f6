-- The window every workload draws in: 1366 x 768, vsync off, no sound (ours opens none).
return function(t, name)
  t.identity = "qn_peer_bench"
  t.window.title = "peer " .. name
  t.window.width = 1366
  t.window.height = 768
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end
