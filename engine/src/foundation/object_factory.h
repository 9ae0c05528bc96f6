#pragma once

#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "foundation/singleton.h"

namespace QN {

// Common root of the polymorphic classes that the factory creates by name. A created object
// reaches the caller through this root and a checked conversion, never by reinterpreting
// an untyped pointer, so bases at any offset inside the class come out right.
class FactoryObject {
public:
    virtual ~FactoryObject() = default;
};

class ObjectCreatorInterface {
public:
    virtual ~ObjectCreatorInterface() = default;
    // A new default-constructed object, at the address of the most-derived object.
    virtual void* create() = 0;
    // A new copy of source, the address of an object of exactly this creator's class.
    virtual void* createCopy(const void* source) = 0;
    // The run-time type name of the class (unique to it).
    virtual const char* getTypeName() const = 0;

    virtual const std::type_info& getTypeInfo() const = 0;
    // The object made by this creator as the factory root; null when the class has none.
    virtual FactoryObject* toFactoryObject(void* object) const = 0;
    virtual void destroy(void* object) const = 0;
};

template <typename T>
class ObjectCreator : public ObjectCreatorInterface {
public:
    void* create() override { return new T(); }
    void* createCopy(const void* source) override { return new T(*static_cast<const T*>(source)); }
    const char* getTypeName() const override { return typeid(T).name(); }
    const std::type_info& getTypeInfo() const override { return typeid(T); }
    FactoryObject* toFactoryObject(void* object) const override {
        if constexpr (std::is_base_of_v<FactoryObject, T>) {
            return static_cast<T*>(object);
        } else {
            (void)object;
            return nullptr;
        }
    }
    void destroy(void* object) const override { delete static_cast<T*>(object); }
};

// Creates objects by the name their class was registered under.
class ObjectFactory : public Singleton<ObjectFactory> {
public:
    ObjectFactory() = default;
    ~ObjectFactory() override;

    // The first registration of a name stays.
    template <typename T>
    void registerClass(const std::string& name) {
        if (mCreators.count(name) != 0) return;
        mCreators.emplace(name, new ObjectCreator<T>());
    }

    // A new object of the class registered under name, as the base the caller expects;
    // null when the name is unknown or its class is not a Base.
    template <typename Base>
    Base* create(const std::string& name) {
        ObjectCreatorInterface* creator = findCreator(name);
        if (creator == nullptr) return nullptr;
        return convert<Base>(creator, creator->create());
    }

    bool isRegistered(const std::string& name) const { return mCreators.count(name) != 0; }

    // The first name in name order whose class has this type name; "" when none.
    std::string getRegisteredName(const char* typeName) const;

    // A copy of the object's own class when it is registered, otherwise a plain T.
    template <typename T>
    T* cloneObject(const T& object) {
        const char* typeName = typeid(object).name();
        for (auto& item : mCreators) {
            ObjectCreatorInterface* creator = item.second;
            if (std::strcmp(creator->getTypeName(), typeName) != 0) continue;
            const void* source = &object;
            if constexpr (std::is_polymorphic_v<T>) source = dynamic_cast<const void*>(&object);
            if (T* copy = convert<T>(creator, creator->createCopy(source))) return copy;
            break;
        }
        return new T(object);
    }

private:
    ObjectCreatorInterface* findCreator(const std::string& name) const {
        auto found = mCreators.find(name);
        return found != mCreators.end() ? found->second : nullptr;
    }

    template <typename Base>
    static Base* convert(ObjectCreatorInterface* creator, void* object) {
        if (object == nullptr) return nullptr;
        if (creator->getTypeInfo() == typeid(Base)) return static_cast<Base*>(object);
        if constexpr (std::is_polymorphic_v<Base>) {
            if (FactoryObject* root = creator->toFactoryObject(object)) {
                if (Base* base = dynamic_cast<Base*>(root)) return base;
            }
        }
        creator->destroy(object);
        return nullptr;
    }

    std::map<std::string, ObjectCreatorInterface*> mCreators;
};

}  // namespace QN
