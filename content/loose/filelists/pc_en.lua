-- Package "en": what package "localization" finds while the language is English.
name = "en"
filelist = {
    { name = "readme_txt", filename = "/en/readme.txt" },
    { name = "strings_xml", filename = "/localization/en/strings.xml" },
    { name = "strings0_xml", filename = "/localization/en/strings0.xml" },
    { name = "font_settings_xml", filename = "/localization/en/font_settings.xml" },
}
