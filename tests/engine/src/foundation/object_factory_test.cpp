/*
 * Tests the factory that makes objects from registered names, finds a name for a class and clones
 * objects. The small classes below differ in how they relate to the factory's root class: derived
 * from it directly, reaching it through a second base, sharing just the root, or not derived at
 * all. Created and cloned objects belong to the caller, so the tests delete them.
 */
#include "foundation/object_factory.h"

#include <gtest/gtest.h>

namespace {

struct Shape : QN::FactoryObject {
    virtual int sides() const { return 0; }
    int tag = 0;
};
struct Triangle : Shape {
    int sides() const override { return 3; }
};
struct Square : Shape {
    int sides() const override { return 4; }
};

// A class whose Shape part does not start at the object's address.
struct Padding {
    virtual ~Padding() = default;
    double pad[3] = {1, 2, 3};
};
// Padding comes first and has data of its own, so the Shape part lies further in and a Shape
// pointer differs in address from the Hexagon pointer.
struct Hexagon : Padding, Shape {
    int sides() const override { return 6; }
};

// Shares the root with Shape but is no Shape, so a request for a Shape has to fail at run time.
struct Unrelated : QN::FactoryObject {
    int value = 5;
};

// Has no base and no virtual function, so there is no dynamic type to look up; it can be created
// and cloned just as itself.
struct Plain {
    int value = 1;
};

class ObjectFactoryTest : public ::testing::Test {
protected:
    QN::ObjectFactory factory;
};

TEST_F(ObjectFactoryTest, CreatesByNameAndFirstRegistrationWins) {
    factory.registerClass<Triangle>("Triangle");
    factory.registerClass<Square>("Triangle");  // dropped
    factory.registerClass<Square>("Square");
    Shape* shape = factory.create<Shape>("Triangle");
    ASSERT_NE(nullptr, shape);
    // Three sides prove that the later Square registration under the same name did not replace
    // Triangle.
    EXPECT_EQ(3, shape->sides());
    delete shape;
    shape = factory.create<Shape>("Square");
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(4, shape->sides());
    delete shape;
    EXPECT_EQ(nullptr, factory.create<Shape>("Circle"));
}

TEST_F(ObjectFactoryTest, BaseAtAnOffsetComesBackAsThatBase) {
    factory.registerClass<Hexagon>("Hexagon");
    Shape* shape = factory.create<Shape>("Hexagon");
    ASSERT_NE(nullptr, shape);
    Hexagon* hexagon = dynamic_cast<Hexagon*>(shape);
    ASSERT_NE(nullptr, hexagon);
    // Guards the setup: if the two addresses were equal, the test would pass even with a factory
    // that reinterprets the pointer without adjusting it.
    EXPECT_NE(static_cast<void*>(hexagon), static_cast<void*>(shape));
    EXPECT_EQ(6, shape->sides());
    // Writing through one pointer and reading through the other shows that both name the same
    // object. A wrongly adjusted pointer would hit the padding instead.
    shape->tag = 42;
    EXPECT_EQ(42, hexagon->tag);
    EXPECT_DOUBLE_EQ(3.0, hexagon->pad[2]);
    delete shape;

    Padding* padding = factory.create<Padding>("Hexagon");  // a cross-cast through the root
    ASSERT_NE(nullptr, padding);
    EXPECT_DOUBLE_EQ(2.0, padding->pad[1]);
    delete padding;
}

TEST_F(ObjectFactoryTest, AClassOfTheWrongKindGivesNull) {
    factory.registerClass<Unrelated>("Unrelated");
    factory.registerClass<Plain>("Plain");
    EXPECT_EQ(nullptr, factory.create<Shape>("Unrelated"));  // and the object made is not leaked
    EXPECT_EQ(nullptr, factory.create<Shape>("Plain"));
    Plain* plain = factory.create<Plain>("Plain");
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(1, plain->value);
    delete plain;
}

TEST_F(ObjectFactoryTest, RegisteredNameIsTheFirstInNameOrder) {
    factory.registerClass<Square>("Square");
    factory.registerClass<Square>("Box");
    // Square has two names and "Box" sorts before "Square", so it wins although it was registered
    // second. The lookup key is the type's own typeid name, and an unregistered type gives an
    // empty string.
    EXPECT_EQ("Box", factory.getRegisteredName(typeid(Square).name()));
    EXPECT_EQ("", factory.getRegisteredName(typeid(Triangle).name()));
    Shape* shape = factory.create<Shape>("Square");
    // The name used to create an object is not remembered: made as "Square", it still reports
    // "Box".
    EXPECT_EQ("Box", factory.getRegisteredName(typeid(*shape).name()));
    delete shape;
}

TEST_F(ObjectFactoryTest, CloneCopiesTheDynamicClass) {
    factory.registerClass<Hexagon>("Hexagon");
    Hexagon original;
    original.tag = 7;
    original.pad[0] = 9;
    const Shape& asShape = original;
    // The static type here is Shape, yet the copy must be a whole Hexagon, including the Padding
    // part that Shape knows nothing of.
    Shape* copy = factory.cloneObject(asShape);
    ASSERT_NE(nullptr, copy);
    Hexagon* hexagon = dynamic_cast<Hexagon*>(copy);
    ASSERT_NE(nullptr, hexagon);
    EXPECT_EQ(7, copy->tag);
    EXPECT_DOUBLE_EQ(9.0, hexagon->pad[0]);
    delete copy;

    // Not registered: copied as the static type.
    Triangle triangle;
    triangle.tag = 3;
    const Shape& triangleShape = triangle;
    Shape* plainCopy = factory.cloneObject(triangleShape);
    // The Triangle part is sliced off: the copy is a bare Shape that keeps tag but would answer 0
    // sides.
    EXPECT_EQ(typeid(Shape), typeid(*plainCopy));
    EXPECT_EQ(3, plainCopy->tag);
    delete plainCopy;

    Plain plain;
    plain.value = 11;
    Plain* plainValue = factory.cloneObject(plain);
    EXPECT_EQ(11, plainValue->value);
    delete plainValue;
}

}  // namespace
