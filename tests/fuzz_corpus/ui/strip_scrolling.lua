window = { id = "win", class = "UIWidget",
    childs = {
        { id = "strip", class = "UISceneList", scene = "list_strip_scene", type = "strip", scrolling = 3, orient = "vert",
          items = { { scene = "/#item", id = "first" }, { scene = "item_scene", id = "second" } } },
        { id = "row", class = "UISceneList", scene = "@parent/#strip", scrolling = 1, orient = "hor" } } }
