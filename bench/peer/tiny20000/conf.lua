function love.conf(t)
  dofile(love.filesystem.getSource() .. "/../conf.lua")(t, "tiny20000")
end
