local function idle(id) return { { id = "onIdle", propertyChanges = { { target = id, property = "transparency", value = 1, duration = 0.25 } } } } end
window = { id = "demo", class = "UIWidget", position = { 383, 184 }, customClientRect = { 0, 0, 600, 400 }, states = idle("demo"),
    childs = {
        { id = "bg", class = "UISprite", color = { 70, 80, 120, 235 }, states = idle("bg") },
        { id = "title", class = "UILabel", text = "#UI_DEMO_TITLE", halign = 1, fontPreset = "a:b", states = idle("title") },
        { id = "go", class = "UIButton", position = { 40, 320 }, text = "Go", hideStateDuration = 0.5,
          childs = { { id = "go_bg", class = "UISprite", states = idle("go_bg") } },
          events = { { element = "go", slot = "clicked", command = "show:demo" }, { element = "go", slot = "clicked", command = "hideForcibly:demo" } } },
        { id = "odd", class = "UIThing", childs = { { id = "lost", class = "UIWidget" } } } } }
