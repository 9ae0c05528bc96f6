-- The views' script handlers, run once in each new game's Lua state after the views are
-- built. The demo world has no views yet, so only the first location's entry and exit
-- handlers stand here; the world description's tool writes this file once views exist.
views_loaded = true

function __Generated_L1_onActivate()
end

function __Generated_L1_onDeactivate()
end
