-- Package file lists of each data directory, read in order; later lists override
-- earlier entries of the same package and logical name.
directories = {
    pc = {
        { "/filelists/pc_default.lua" },
        { "/filelists/pc_en.lua" },
        { "/filelists/pc_ru.lua" },
    },
}
