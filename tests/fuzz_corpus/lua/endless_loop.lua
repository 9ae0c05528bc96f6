config = {}
while true do end
