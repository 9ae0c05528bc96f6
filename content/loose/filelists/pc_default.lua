-- Package "default": logical names (file name with the extension joined by "_") and paths.
name = "default"
filelist = {
    { name = "readme_txt", filename = "/readme.txt" },
    { name = "general_config_xml", filename = "/config/general_config.xml" },
    { name = "package_archive_txt", filename = "/demo/package_archive.txt" },
    { name = "zip_archive_txt", filename = "/demo/zip_archive.txt" },
    { name = "loose_file_txt", filename = "/demo/loose_file.txt" },
    { name = "shadowed_txt", filename = "/demo/shadowed.txt" },
    { name = "demo_anim_lua", filename = "/animations/demo_anim.lua" },
    { name = "yuv2rgb_vs", filename = "/shaders/yuv2rgb_vs.vsh" },
    { name = "yuv2rgb_ps", filename = "/shaders/yuv2rgb_ps.psh" },
    { name = "blur_vs", filename = "/shaders/blur_vs.vsh" },
    { name = "blur_ps", filename = "/shaders/blur_ps.psh" },
    { name = "grayscale_ps", filename = "/shaders/grayscale_ps.psh" },
    { name = "checker_rgba_png", filename = "/textures/demo/checker_rgba.png" },
    { name = "gradient_rgb_png", filename = "/textures/demo/gradient_rgb.png" },
    { name = "rings_qnt", filename = "/textures/demo/rings.qnt" },
    { name = "checker_palette_qnt", filename = "/textures/demo/checker_palette.qnt" },
    { name = "rings_dds", filename = "/textures/demo/rings.dds" },
    { name = "sprite_atlas_png", filename = "/sprites/sprite_atlas.png" },
    { name = "demo_sprites_lua", filename = "/sprites/demo_sprites.lua" },
    { name = "demo_sprites_xml", filename = "/sprites/demo_sprites.xml" },
}
