window = { id = "win", class = "UIWidget", initialState = "onIdle",
    states = { { id = "onIdle", propertyChanges = { { target = "win", property = "transparency", value = 1 } } } },
    childs = {
        { id = "shop", class = "UISceneList", type = "strip", scrolling = 3, orient = "vert",
          items = { { scene = "fuzz_ui_row", id = "first" }, { scene = "fuzz_ui_row", id = "second" },
                    { scene = "missing_row", id = "lost" }, { id = "nameless" } } },
        { id = "pages", class = "UISceneList", type = "book", orient = "hor", package = "default",
          items = { { scene = "fuzz_ui_row", id = "page" } } } } }
