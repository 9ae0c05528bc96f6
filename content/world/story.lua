-- The demo's story: what the triggers of content/world/demo_world.txt do beyond their own
-- actions. Everything the story changes goes through the game's script functions; what it
-- has done is kept in demo_world.story (read by the tests) and in the views' state slot 0.
local story = demo_world.story
local on = demo_world.on

-- The journal. The story writes a record into the notebook's section "journal" at each step
-- of the way, each record once; the ones written are bits of the town's state slot 1, saved
-- with the game, so a reload writes none of them again.
local JOURNAL_BITS = { arrival = 1, box = 2, gallery = 4, first_puzzle = 8, storeroom = 16, hermit = 32, lamp = 64 }
local function journalRecord(id)
    local bit = JOURNAL_BITS[id]
    local written = gGame.getViewStateS("town", 1)
    if math.floor(written / bit) % 2 == 1 then return end
    gGame.setViewStateS("town", 1, written + bit)
    story["journal_" .. id] = true
    gGame.pushNotebookRecord("journal", id)
end
-- The town's journal lies on the ground: picked up, it gives the HUD its book (which opens
-- by itself once it has come in) and is gone for good.
on("town", 6, "onClick", function()
    gView.setTriggerDeadS("town", 6, true)
    gScene.setNodeEnableS("town", "journal", false)
    story.journal_found = true
    gProfile.enableNotebookBtn()
end)
on("town", nil, "onActivate", function()
    journalRecord("arrival")
end)
on("gallery", nil, "onActivate", function()
    journalRecord("gallery")
end)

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
    journalRecord("box")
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

-- The gallery: the gallery key opens the cabinet, which holds the oil can, and the
-- forest's cave opens.
on("gallery", 2, "onActionDone", function()
    gView.setTriggerEnabledS("forest", 1, true)
    gGame.setViewStateS("gallery", 0, 1)
    story.cabinet_opened = true
    -- The player is told where the oil can leads.
    gUIMessageManager.showMessage("CABINET_OIL_FOUND", 4)
end)

-- The cave: the oiled lamp lights up, the goal.
on("cave", 1, "onActionDone", function()
    gScene.setNodeEnableS("cave", "goal", true)
    -- The light swells as it comes on.
    gScene.setNodePlayS("cave", "goal", true)
    gGame.setViewStateS("cave", 0, 1)
    story.done = true
    journalRecord("lamp")
    -- The light fills the cave and a moth comes to it; the story asks nothing of it after.
    gGame.playCutScene(5, "cave_lamp_cut_scene_xml")
end)

-- The storeroom behind the gallery, a hidden-object scene: its coin is half an amulet,
-- and once everything is found the other half turns up.
for item = 1, 10 do
    on("storeroom", item, "onActivatedInHOS", function()
        story.storeroom_listed = (story.storeroom_listed or 0) + 1
    end)
end
on("storeroom", 1, "onActionDone", function()
    gInventory.addItem("amulet_half_left")
    story.coin_found = true
    -- The casket appears and its case shows the half.
    gProfile.enableAmuletsBtn(true)
    gScene.setNodeEnableS("progressamulets", "amulet_left", true)
    -- The cup stood behind the coin.
    gView.setTriggerEnabledS("storeroom", 3, true)
end)
-- What was found here reached the inventory while the panel listed the scene's things: the
-- strip takes it in on the way out.
on("storeroom", nil, "onDeactivate", function()
    gInventory.updateInventoryItemsUI()
end)
on("storeroom", 20, "onAnimationPlayed", function()
    story.chest_opened = true
end)
-- The scene finishes again at every later entry; the half is found once.
on("storeroom", nil, "onViewExtensionFinished", function()
    story.storeroom_finishes = (story.storeroom_finishes or 0) + 1
    journalRecord("storeroom")
    if story.storeroom_searched then return end
    gInventory.addItem("amulet_half_right")
    story.storeroom_searched = true
    -- The whole amulet: its totem shows, and the case opens by itself to show both halves.
    gScene.setNodeEnableS("progressamulets", "amulet_right", true)
    gGame.setAmuletScenePlay("totem_right", true)
end)

-- The hermit in the forest, a dialog: his second line waits until the player lights his
-- lantern, which opens the mine. The dialog plays once, so the way to him dies here and
-- nothing in the story needs his view again.
on("hermit", 1, "onClick", function()
    gView.setTriggerDeadS("hermit", 1, true)
    gScene.setNodeEnableS("hermit", "hermit_glow", true)
    gView.setTriggerDeadS("forest", 2, false)
    gView.setTriggerDeadS("forest", 3, true)
    story.hermit_lantern_lit = true
    gDialog.nextStage()
end)
on("hermit", nil, "onDeactivate", function()
    if story.hermit_lantern_lit then
        story.hermit_talked = true
        journalRecord("hermit")
    end
end)

-- The mine's quest: each stage's trigger enables the next one's, so none is spent out of
-- turn.
on("mine", 1, "onAnimationPlayed", function()
    gView.setTriggerEnabledS("mine", 2, true)
    story.mine_beam_propped = true
end)
on("mine", 2, "onAnimationPlayed", function()
    gView.setTriggerEnabledS("mine", 3, true)
    story.mine_rocks_cleared = true
end)
on("mine", nil, "onViewExtensionFinished", function()
    gGame.setViewStateS("mine", 0, 1)
    story.mine_cleared = true
    gUIMessageManager.showMessage("MINE_CLEARED", 4)
end)

-- The gallery's puzzles: each one counts its finish and says so in the top band; the first
-- one solved, whichever it is, goes into the journal.
local function galleryPuzzleSolved(room)
    story[room .. "_finishes"] = (story[room .. "_finishes"] or 0) + 1
    gUIMessageManager.showMessage("GALLERY_PUZZLE_SOLVED", 4)
    journalRecord("first_puzzle")
end
for _, room in ipairs({
    "lock", "groups", "chains", "dials", "colours", "pieces", "sliders", "controls", "switches",
    "cards", "cycles", "jigsaw", "swaps", "symbols", "paths", "keypaths", "places", "gears",
    "pairswap", "groupswap", "rails", "tiles", "zones", "discs", "telescope"
}) do
    on(room, nil, "onViewExtensionFinished", function() galleryPuzzleSolved(room) end)
end

-- The first use of the hint button: the story notes it and the top band says how hints work.
function onHintFirstClick()
    story.first_hint = true
    story.first_hints = (story.first_hints or 0) + 1
    gUIMessageManager.showMessage("HINT_FIRST_USED", 4)
end

-- The forest's signpost of the places around: read once, it brings the map button, whose
-- appearing opens the map; the signpost is taken away for good.
on("forest", 4, "onClick", function()
    if story.signpost_read then return end
    story.signpost_read = true
    gView.setTriggerDeadS("forest", 4, true)
    gScene.setNodeEnableS("forest", "signpost", false)
    gProfile.enableLocationsMapBtn()
end)
