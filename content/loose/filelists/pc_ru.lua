-- Package "ru": what package "localization" finds while the language is Russian.
name = "ru"
filelist = {
    { name = "strings_xml", filename = "/localization/ru/strings.xml" },
    { name = "font_settings_xml", filename = "/localization/ru/font_settings.xml" },
}
