#pragma once

#include <string>
#include <typeinfo>

namespace QN {

// Demangled run-time type name, in the form the fatal report shows ("class QN::TextureManager").
std::string typeDisplayName(const char* mangled);

[[noreturn]] void reportAssert(const char* module, const std::string& description, const char* file, int line);
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One instance per class, registered by the constructor and cleared by the destructor.
// Nothing creates an instance on demand; asking for a missing one is fatal.
template <typename T>
class Singleton {
public:
    // The base pointer is kept and cast when asked for, once T is fully built.
    Singleton() { mInstance = this; }
    virtual ~Singleton() { mInstance = nullptr; }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T* getInstance() {
        checkInstance();
        return static_cast<T*>(mInstance);
    }
    static T* getInstancePtr() { return static_cast<T*>(mInstance); }

    static void checkInstance() {
        if (mInstance == nullptr) {
            reportAssert("QN",
                         formatString("Singleton not initialized: %s", typeDisplayName(typeid(T).name()).c_str()),
                         "singleton", 40);
        }
    }

private:
    static inline Singleton<T>* mInstance = nullptr;
};

}  // namespace QN
