function love.conf(t)
  dofile(love.filesystem.getSource() .. "/../conf.lua")(t, "particles")
end
