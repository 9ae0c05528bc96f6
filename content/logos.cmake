# The start-up logos (content/zip/pc_logo/logo.xml), painted by tools/imagegen (textures.cmake
# generates them with the demo's own; fragments are included in name order): their
# folders are the ones the logo state reads them from, "/pc_logo/" and, for the title's
# picture of each language, "/pc_localization/" (the language "local") and
# "/pc_localization/LANGUAGE/". The 800 x 600 shield is drawn 1024 x 768, centred.
# imagegen FORMAT OUTPUT WIDTH HEIGHT PICTURE COLOUR
set(QN_LOGO_PICTURES
  "pc_logo/logo_studio.png|png-rgb|800|600|logo_studio|c8a040ff"
  "pc_logo/logo_engine.png|png-rgb|683|384|logo_engine|4aa0d0ff"
  "pc_localization/logo_title.png|png-rgb|1024|768|logo_title_local|a0a0a0ff"
  "pc_localization/en/logo_title.png|png-rgb|1024|768|logo_title_en|3c78c8ff"
  "pc_localization/ru/logo_title.png|png-rgb|1024|768|logo_title_ru|c84640ff")
