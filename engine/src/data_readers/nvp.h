#pragma once

#include <string>

namespace QN {

// A member's name with a pointer to it: what a serialisable class hands to an archive.
template <typename T>
class nvp {
public:
    nvp(const std::string& name, T* value) : mName(name), mValue(value) {}
    virtual ~nvp() = default;
    nvp(const nvp&) = default;
    nvp& operator=(const nvp&) = default;

    const std::string& getName() const { return mName; }
    T* getValue() const { return mValue; }

private:
    std::string mName;
    T* mValue;
};

template <typename T>
nvp<T> makeNvp(const std::string& name, T* value) {
    return nvp<T>(name, value);
}

}  // namespace QN
