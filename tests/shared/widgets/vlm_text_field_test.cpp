/*
 * Checks a text field by building it in a small QML window and looking at it from C++. Each test
 * first calls build(), which fills the root, field and input pointers that validate() and
 * errorShown() rely on. The tests then set properties or send key presses, and read the outcome
 * back from the field and its inner items.
 */
#include "support/qml_test_support.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

class VlmTextFieldWindow : public ::testing::Test
{
protected:
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QObject* field = nullptr;
    QObject* input = nullptr;

    // The properties are pasted as QML into the field's braces, so each test brings its own
    // validator or text. A failed ASSERT leaves just this function, which is why callers wrap it
    // in ASSERT_NO_FATAL_FAILURE.
    void build(const char* properties)
    {
        root = test::createQml(engine, QByteArray(R"(
            import QtQuick
            import Velmora
            Window {
                width: 400; height: 200; visible: true
                VlmTextField { objectName: "field"; width: 300; label: "Password"; )") +
                                           properties + " } }");
        field = test::findNamed(root.get(), "field");
        ASSERT_NE(field, nullptr);
        input = test::findNamed(field, "input");
        ASSERT_NE(input, nullptr);
    }

    bool validate()
    {
        QVariant result;
        QMetaObject::invokeMethod(field, "validate", Q_RETURN_ARG(QVariant, result));
        return result.toBool();
    }
    // A missing error item and a hidden one both read as an empty string.
    QString errorShown()
    {
        auto* error = qobject_cast<QQuickItem*>(test::findNamed(field, "error"));
        return error && error->isVisible() ? error->property("text").toString() : QString();
    }
};

TEST_F(VlmTextFieldWindow, ValidationMessageAppearsOnlyWhenTheFormValidates)
{
    ASSERT_NO_FATAL_FAILURE(build(R"(validator: t => t.length === 0 ? "Required" : null)"));
    EXPECT_EQ(errorShown(), "");
    EXPECT_FALSE(validate());
    EXPECT_EQ(errorShown(), "Required");
    field->setProperty("text", "secret");
    EXPECT_TRUE(validate());
    EXPECT_EQ(errorShown(), "");
}

TEST_F(VlmTextFieldWindow, HiddenTextIsNeverShownInClear)
{
    ASSERT_NO_FATAL_FAILURE(build(R"(hidden: true; text: "hunter2"; validator: t => "bad")"));
    EXPECT_FALSE(validate());
    EXPECT_EQ(field->property("text").toString(), "hunter2");
    const QString displayed = input->property("displayText").toString();
    // One displayed character for each of the seven in the text.
    EXPECT_EQ(displayed.size(), 7);
    EXPECT_FALSE(displayed.contains("hunter2"));
}

TEST_F(VlmTextFieldWindow, TypedTextReachesTheForm)
{
    ASSERT_NO_FATAL_FAILURE(build(""));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The window passes key presses to the item with active focus, so this comes before the
    // typing.
    qobject_cast<QQuickItem*>(input)->forceActiveFocus();
    for (char c : std::string("demo"))
        QTest::keyClick(window, c);
    EXPECT_EQ(field->property("text").toString(), "demo");
    EXPECT_TRUE(field->property("floating").toBool());
}

} // namespace
