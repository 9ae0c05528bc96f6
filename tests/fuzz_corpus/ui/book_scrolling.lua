window = { id = "win", class = "UIWidget",
    childs = {
        { id = "book", class = "UISceneList", scene = "list_book_scene", package = "default", type = "book",
          scrolling = 2, orient = "hor", items = { { scene = "page_scene", id = "p1" }, { scene = "page_scene", id = "p2" } } },
        { id = "empty", class = "UISceneList", type = "book", scrolling = -1 } } }
