#pragma once

// Shared by the targets whose input is a Lua data file: the bytes are served as one named
// file and load as the data readers load them, in the sandbox and on the budget.
//
// A precompiled chunk (first byte 0x1B) takes the reader's precompiled path: the header,
// the undump and Lua's code check run on it, but none of its instructions do. Lua 5.1
// cannot run untrusted bytecode safely (its code check has known gaps, and fuzzed chunks
// crash the interpreter within seconds), so precompiled data files must be the game's own
// content. A text chunk compiles into valid code and runs on the budget.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <lua.hpp>
#include <string>

#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "lua_sandbox.h"
#include "data_readers/lua_data_file.h"
#include "memory_files.h"

namespace fuzzlua {

class TextInput {
public:
    // name is the file's name in the file system (package "default").
    explicit TextInput(const char* name) : mName(name), mPath(std::string("/") + name) {
        setenv("QN_MESSAGEBOX_ANSWER", "cancel", 0);
        QN::FileSystem::setContentDirectory("/nonexistent-qn-fuzz-content/");
        mFileSystem.addReader(new testfiles::StringFileReader(mPath, &mText));
    }
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    QN::FileSystem& fileSystem() { return mFileSystem; }
    const char* name() const { return mName.c_str(); }

    // Loads the bytes into script as the file; true when the chunk loaded and ran. The
    // file is listed only while it loads, so a reference in what it defines cannot lead
    // back to it (that loop is a fatal error by design). What the caller reads afterwards
    // gets all memory, but every run of instructions still stops at the budget.
    bool load(QN::LuaScript& script, const uint8_t* data, size_t size) {
        mText.assign(reinterpret_cast<const char*>(data), size);
        const bool precompiled = size > 0 && data[0] == 0x1B;
        lua_State* state = script.getLuaState();
        // A precompiled chunk is stopped before its first instruction.
        BudgetScope budget(state, precompiled ? 1 : kInstructionBudget);
        sandbox(state);
        mFileSystem.setPath(mName.c_str(), mPath.c_str(), "default");
        const bool loaded = script.load(mName.c_str(), "default");
        mFileSystem.reloadLocations();
        return loaded;
    }

private:
    QN::LogSystem mLog;
    QN::FileSystem mFileSystem;
    std::string mName;
    std::string mPath;
    std::string mText;
};

}  // namespace fuzzlua
