-- Handlers of every call shape, mp(function() return 1 end))
local pieces = { "return ", "'joined'" }
local h = load(function() return table.remove(pieces, 2) end)
local ok, err = pcall(error, { code = 1 })
setmetatable(_G, { __index = function(t, k) return oil end })
