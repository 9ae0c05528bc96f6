-- Platform configuration: the platforms the game knows, the one in use and the language.
config = {
    platforms = {
        {
            name = "pc",
            -- Entries of the "directories" table in filelist.lua, read in this order.
            directories = { "pc" },
            -- The workspace every position is given in (16:9).
            resolution = { 1366, 768 },
            -- 1: fill the window's height, cutting the sides of narrower windows,
            -- but never narrower than fullscreenMinimalAspect.
            fullscreenFitType = 1,
            fullscreenMinimalAspect = 1.33,
        },
    },
    currentPlatform = "pc",
    currentLanguage = "en",
}
