function love.conf(t)
  dofile(love.filesystem.getSource() .. "/../conf.lua")(t, "text2000")
end
