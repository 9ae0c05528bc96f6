-- Handlers of every call shape, failures inside them, and chunks the script loads itself.
count = 0
function onStart() count = count + 1 end
function __Generated_L1_onActivate() return "12" end
function __Generated_L1AT1_beforeActionDone(n) return n * 2 end
function __Generated_L1TO2_OnObjectApplied(name) error("no " .. name) end
function name() return 42 end
__GeneratedL3_onViewExtensionFinished = function() return {} end
local f = loadstring("return 1 + ...")
local g, message = loadstring(string.dump(function() return 1 end))
local pieces = { "return ", "'joined'" }
local h = load(function() return table.remove(pieces, 1) end)
local ok, err = pcall(error, { code = 1 })
setmetatable(_G, { __index = function(t, k) return nil end })
