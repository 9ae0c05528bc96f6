base = { a = 3 }
t = setmetatable({}, { __index = function(_, k) if k == "r" then error("no") end return base[k] end })
setmetatable(_G, { __index = function(_, k) return #k end })
