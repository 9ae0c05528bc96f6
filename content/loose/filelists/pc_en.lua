-- Package "en": what package "localization" finds while the language is English.
name = "en"
filelist = {
    { name = "readme_txt", filename = "/en/readme.txt" },
}
