-- Pictures of the demo's inventory items, one table per item (named by the items' "spriteTable").

key = { Image0 = "item_key_png" }
oil_can = { Image0 = "item_oil_can_png" }
amulet = { Image0 = "item_amulet_png" }
amulet_half_left = { Image0 = "item_amulet_half_left_png" }
amulet_half_right = { Image0 = "item_amulet_half_right_png" }
