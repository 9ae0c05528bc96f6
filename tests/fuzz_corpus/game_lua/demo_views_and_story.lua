-- Written by tools/worldgen from content/world/demo_world.txt: the views' handlers.
-- demo_world.visits counts each view's activations; demo_world.active names the view
-- shown now; demo_world.story holds what the story has done. A story script registers
-- its handlers with demo_world.on(VIEW, TRIGGER, EVENT, FUNCTION) (TRIGGER nil for the
-- view's own events); an event that no trigger calls is an error.
demo_world = { visits = {}, active = nil, story = {}, handlers = {}, events = {} }
local function key(view, trigger, event) return view .. "/" .. tostring(trigger) .. "/" .. event end
function demo_world.on(view, trigger, event, handler)
    local k = key(view, trigger, event)
    if not demo_world.events[k] then error("no handler is called for " .. k, 2) end
    demo_world.handlers[k] = handler
end
function demo_world.call(view, trigger, event, ...)
    local handler = demo_world.handlers[key(view, trigger, event)]
    if handler then return handler(...) end
end
local function handler(view, trigger, event, fallback)
    demo_world.events[key(view, trigger, event)] = true
    return function(...)
        local answer = demo_world.call(view, trigger, event, ...)
        if answer == nil then return fallback end
        return answer
    end
end

local location01_activate = handler("location01", nil, "onActivate")
function __Generated_L1_onActivate()
    demo_world.visits["location01"] = (demo_world.visits["location01"] or 0) + 1
    demo_world.active = "location01"
    location01_activate()
end
local location01_deactivate = handler("location01", nil, "onDeactivate")
function __Generated_L1_onDeactivate()
    if demo_world.active == "location01" then demo_world.active = nil end
    location01_deactivate()
end
__Generated_L1AT1_beforeActionDone = handler("location01", 1, "beforeActionDone")

local town_activate = handler("town", nil, "onActivate")
function __Generated_L2_onActivate()
    demo_world.visits["town"] = (demo_world.visits["town"] or 0) + 1
    demo_world.active = "town"
    town_activate()
end
local town_deactivate = handler("town", nil, "onDeactivate")
function __Generated_L2_onDeactivate()
    if demo_world.active == "town" then demo_world.active = nil end
    town_deactivate()
end
__Generated_L2AT1_beforeActionDone = handler("town", 1, "beforeActionDone")
__Generated_L2AT2_beforeActionDone = handler("town", 2, "beforeActionDone")
__Generated_L2AT3_beforeActionDone = handler("town", 3, "beforeActionDone")
__Generated_L2AT4_onInit = handler("town", 4, "onInit")
__Generated_L2AT4_onLocationShowed = handler("town", 4, "onLocationShowed")
__Generated_L2AT4_onClick = handler("town", 4, "onClick")
__Generated_L2AT4_onMouseOver = handler("town", 4, "onMouseOver")
__Generated_L2AT4_onMouseLeave = handler("town", 4, "onMouseLeave")
__Generated_L2AT4_onObjectApplied = handler("town", 4, "onObjectApplied", 0)
__Generated_L2AT4_onInventoryItemApplied = handler("town", 4, "onInventoryItemApplied", 0)
__Generated_L2AT4_getApplicableItemNameScript = handler("town", 4, "getApplicableItemNameScript", "0")
__Generated_L2AT4_canInteractHandlerScript = handler("town", 4, "canInteractHandlerScript", 0)
__Generated_L2AT5_beforeAnimationPlayed = handler("town", 5, "beforeAnimationPlayed")
__Generated_L2AT5_onAnimationPlayed = handler("town", 5, "onAnimationPlayed")

local town_desk_activate = handler("town-desk", nil, "onActivate")
function __Generated_L3_onActivate()
    demo_world.visits["town-desk"] = (demo_world.visits["town-desk"] or 0) + 1
    demo_world.active = "town-desk"
    town_desk_activate()
end
local town_desk_deactivate = handler("town-desk", nil, "onDeactivate")
function __Generated_L3_onDeactivate()
    if demo_world.active == "town-desk" then demo_world.active = nil end
    town_desk_deactivate()
end
__Generated_L3AT0_beforeActionDone = handler("town-desk", 0, "beforeActionDone")
__Generated_L3AT1_onInit = handler("town-desk", 1, "onInit")
__Generated_L3AT1_onLocationShowed = handler("town-desk", 1, "onLocationShowed")
__Generated_L3AT1_onClick = handler("town-desk", 1, "onClick")
__Generated_L3AT1_onMouseOver = handler("town-desk", 1, "onMouseOver")
__Generated_L3AT1_onMouseLeave = handler("town-desk", 1, "onMouseLeave")
__Generated_L3AT1_onObjectApplied = handler("town-desk", 1, "onObjectApplied", 0)
__Generated_L3AT1_onInventoryItemApplied = handler("town-desk", 1, "onInventoryItemApplied", 0)
__Generated_L3AT1_getApplicableItemNameScript = handler("town-desk", 1, "getApplicableItemNameScript", "0")
__Generated_L3AT1_canInteractHandlerScript = handler("town-desk", 1, "canInteractHandlerScript", 0)
__Generated_L3TO2_onInit = handler("town-desk", 2, "onInit")
__Generated_L3TO2_onLocationShowed = handler("town-desk", 2, "onLocationShowed")
__Generated_L3TO2_onMouseOver = handler("town-desk", 2, "onMouseOver")
__Generated_L3TO2_onMouseLeave = handler("town-desk", 2, "onMouseLeave")
__Generated_L3AT2_onObjectToken = handler("town-desk", 2, "onObjectToken")
__Generated_L3AT2_onObjectDropped = handler("town-desk", 2, "onObjectDropped")
__Generated_L3AT3_beforeActionDone = handler("town-desk", 3, "beforeActionDone")
__Generated_L3AT3_onActionDone = handler("town-desk", 3, "onActionDone")
__Generated_L3AT4_beforeAnimationPlayed = handler("town-desk", 4, "beforeAnimationPlayed")
__Generated_L3AT4_onAnimationPlayed = handler("town-desk", 4, "onAnimationPlayed")

local forest_activate = handler("forest", nil, "onActivate")
function __Generated_L4_onActivate()
    demo_world.visits["forest"] = (demo_world.visits["forest"] or 0) + 1
    demo_world.active = "forest"
    forest_activate()
end
local forest_deactivate = handler("forest", nil, "onDeactivate")
function __Generated_L4_onDeactivate()
    if demo_world.active == "forest" then demo_world.active = nil end
    forest_deactivate()
end
__Generated_L4AT0_beforeActionDone = handler("forest", 0, "beforeActionDone")
__Generated_L4AT1_beforeActionDone = handler("forest", 1, "beforeActionDone")
__Generated_L4AT2_beforeActionDone = handler("forest", 2, "beforeActionDone")

local cave_activate = handler("cave", nil, "onActivate")
function __Generated_L5_onActivate()
    demo_world.visits["cave"] = (demo_world.visits["cave"] or 0) + 1
    demo_world.active = "cave"
    cave_activate()
end
local cave_deactivate = handler("cave", nil, "onDeactivate")
function __Generated_L5_onDeactivate()
    if demo_world.active == "cave" then demo_world.active = nil end
    cave_deactivate()
end
__Generated_L5AT0_beforeActionDone = handler("cave", 0, "beforeActionDone")
__Generated_L5AT1_beforeActionDone = handler("cave", 1, "beforeActionDone")
__Generated_L5AT1_onActionDone = handler("cave", 1, "onActionDone")

local mine_activate = handler("mine", nil, "onActivate")
function __Generated_L6_onActivate()
    demo_world.visits["mine"] = (demo_world.visits["mine"] or 0) + 1
    demo_world.active = "mine"
    mine_activate()
end
local mine_deactivate = handler("mine", nil, "onDeactivate")
function __Generated_L6_onDeactivate()
    if demo_world.active == "mine" then demo_world.active = nil end
    mine_deactivate()
end
__Generated_L6AT0_beforeActionDone = handler("mine", 0, "beforeActionDone")

local gallery_activate = handler("gallery", nil, "onActivate")
function __Generated_L7_onActivate()
    demo_world.visits["gallery"] = (demo_world.visits["gallery"] or 0) + 1
    demo_world.active = "gallery"
    gallery_activate()
end
local gallery_deactivate = handler("gallery", nil, "onDeactivate")
function __Generated_L7_onDeactivate()
    if demo_world.active == "gallery" then demo_world.active = nil end
    gallery_deactivate()
end
__Generated_L7AT0_beforeActionDone = handler("gallery", 0, "beforeActionDone")
__Generated_L7AT1_onActionDone = handler("gallery", 1, "onActionDone")
__Generated_L7AT1_onActivatedInHOS = handler("gallery", 1, "onActivatedInHOS")
__Generated_L7AT2_beforeActionDone = handler("gallery", 2, "beforeActionDone")
__Generated_L7AT2_onActionDone = handler("gallery", 2, "onActionDone")

-- story.lua
-- The demo's story: what the triggers of content/world/demo_world.txt do beyond their own
-- actions. Everything the story changes goes through the game's script functions; what it
-- has done is kept in demo_world.story (read by the tests) and in the views' state slot 0.
local story = demo_world.story
local on = demo_world.on

-- Seconds of the box lid's and the door's animations (24 frames at 24 a second).
local OPENING = 1.0

-- The town's desk: the key is taken, carried to the box and opens it.
on("town-desk", 2, "onObjectToken", function()
    story.key_taken = true
end)
on("town-desk", 2, "onObjectDropped", function()
    story.key_taken = false
end)
on("town-desk", 3, "beforeActionDone", function()
    -- No view change while the lid rises, and the ambience steps back for the sound of it.
    gView.lockViewChanging(true)
    gSound.startVolumeFilterSingleGroup(2, 0.25, OPENING - 0.5, 0.25)
    -- The box keeps the key; the gallery key it held is the trigger's reward.
    gScene.setNodeEnableS("town-desk", "desk_key", false)
end)
on("town-desk", 3, "onActionDone", function()
    gGame.setViewStateS("town-desk", 0, 1)
    -- The key also fits the town's door, which can now be opened.
    gView.setTriggerEnabledS("town", 5, true)
    story.box_opened = true
    -- Queued behind the lid's delay, so the lock ends with the animation.
    gView.lockViewChanging(false)
end)
on("town-desk", 1, "onClick", function()
    story.note_read = (story.note_read or 0) + 1
end)

-- The town: the door opens and the passage to the gallery behind it is enabled.
on("town", 5, "onAnimationPlayed", function()
    gView.setTriggerEnabledS("town", 3, true)
    gGame.setViewStateS("town", 0, 1)
    story.door_opened = true
end)
on("town", 4, "onClick", function()
    story.sky_clicks = (story.sky_clicks or 0) + 1
end)

-- The gallery: the hidden coin is half an amulet; the gallery key opens the cabinet,
-- which holds the oil can, and the forest's cave opens.
on("gallery", 1, "onActionDone", function()
    gScene.setNodeEnableS("gallery", "coin", false)
    gInventory.addItem("amulet_half_left")
    story.coin_found = true
end)
on("gallery", 2, "onActionDone", function()
    gView.setTriggerEnabledS("forest", 1, true)
    gGame.setViewStateS("gallery", 0, 1)
    story.cabinet_opened = true
end)

-- The cave: the oiled lamp lights up, the goal.
on("cave", 1, "onActionDone", function()
    gScene.setNodeEnableS("cave", "goal", true)
    -- The light swells as it comes on.
    gScene.setNodePlayS("cave", "goal", true)
    gGame.setViewStateS("cave", 0, 1)
    story.done = true
end)
