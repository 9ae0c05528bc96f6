a = 42
b = -2.9
c = "text"
r = { 1, 2, 3, 4 }
list = { 10, "x", { r = { 5, 6, 7, 8 } }, { "name", 3 } }
t = { r = { "other_lua", "r", "default" }, { 255, 0, 0, 255 } }
