-- Package "default": logical names (file name with the extension joined by "_") and paths.
name = "default"
filelist = {
    { name = "readme_txt", filename = "/readme.txt" },
}
