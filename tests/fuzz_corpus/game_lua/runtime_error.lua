local function deeper(n) if n == 0 then local t = nil; return t.field end return deeper(n - 1) end
function onStart() deeper(3) end
deeper(2)
