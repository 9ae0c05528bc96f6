window = { id = "win", class = "UIWidget", size = { 800, 600 },
    childs = {
        { id = "name", class = "UITextEdit", position = { 100, 50 }, maxLength = 12, filterSpecialCharacters = 1,
          font = "system_font_fnt", halign = 1, valign = 1, captionOrder = 1, text = "#PLAYER",
          events = { { element = "name", slot = "textEntered", command = "hide:win" } },
          childs = { { id = "back", class = "UISprite" } } },
        { id = "caption_less", class = "UITextEdit", maxLength = -3,
          childs = { { id = "caption", class = "UIWidget" } } },
        { id = "huge", class = "UITextEdit", maxLength = 2147483647 } } }
