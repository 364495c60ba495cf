/*
 * Builds one button per case in a real window, waits for its animations, then compares what it
 * shows and how it answers the mouse and keys with the values in the case. The QML snippet of a
 * case is pasted into the button, and its handler raises a counter on the window, which is how a
 * press is seen from C++. Apart from the name, the snippet and the focus flag, the fields of a
 * case are expected results, not settings.
 */
#include "core/theme/vlm_colors.h"
#include "support/qml_test_support.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct ButtonCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // QML placed inside the button's braces, with several properties separated by semicolons;
    // empty leaves the button without a handler.
    const char* properties;
    bool focused;
    bool enabled;
    bool spinner;
    QColor labelColor;
    bool gradient;
    bool glow;
    double scale;
};

class VlmButtonWindow : public ::testing::TestWithParam<ButtonCase>
{
protected:
    // Declared before the root so that it is destroyed after it. The two raw pointers below belong
    // to the root's tree.
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
    QQuickItem* button = nullptr;

    // A failed ASSERT leaves just this function, so the caller has to check for fatal failures
    // before using the button.
    void build(const char* properties)
    {
        const QByteArray source = QByteArray(R"(
            import QtQuick
            import Velmora
            Window {
                width: 400; height: 200; visible: true
                property int calls: 0
                VlmButton { objectName: "button"; x: 40; y: 40; text: "Sign In"; )") +
                                  properties + " } }";
        root = test::createQml(engine, source);
        window = qobject_cast<QQuickWindow*>(root.get());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        button = qobject_cast<QQuickItem*>(test::findNamed(window->contentItem(), "button"));
        ASSERT_NE(button, nullptr);
    }

    bool shown(const char* name)
    {
        auto* item = qobject_cast<QQuickItem*>(test::findNamed(button, name));
        // False for a part that does not exist as well as for a hidden or fully transparent one.
        return item && item->isVisible() && item->opacity() > 0;
    }
    int calls() { return root->property("calls").toInt(); }
};

TEST_P(VlmButtonWindow, DrawsAndReactsAsItsState)
{
    const ButtonCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(build(c.properties));
    if (c.focused)
        button->forceActiveFocus();
    // Let the 150 ms animations finish, however slow the machine.
    (void)QTest::qWaitFor([&] { return qFuzzyCompare(button->scale(), c.scale); }, 3000);
    // The scale may match at once, as in the cases expecting 1.0, while colours and opacity are
    // still moving; 200 ms outlasts their 150.
    test::settle(200);

    EXPECT_EQ(button->isEnabled(), c.enabled);
    EXPECT_EQ(shown("spinner"), c.spinner);
    EXPECT_EQ(shown("label"), !c.spinner);
    auto* label = test::findNamed(button, "label");
    EXPECT_EQ(label->property("color").value<QColor>(), c.labelColor);
    EXPECT_EQ(shown("gradient"), c.gradient);
    EXPECT_EQ(shown("glow"), c.glow);
    EXPECT_DOUBLE_EQ(button->scale(), c.scale);

    const QPoint centre =
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
    test::settle(20);
    const int expected = c.enabled ? 1 : 0;
    EXPECT_EQ(calls(), expected) << "after a click";

    // The counter still holds the click, so an enabled button reaches 3: one click, one Return,
    // one Space.
    if (c.focused) {
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Space);
        test::settle(20);
        EXPECT_EQ(calls(), expected * 3) << "after Return and Space";
    }
}

// Focus alone brings the scale of 1.03, while the glow also needs a button that is not outlined.
// Loading turns the button off even though it has a handler.
INSTANTIATE_TEST_SUITE_P(
    States, VlmButtonWindow,
    ::testing::Values(ButtonCase{"Enabled", "handler: () => calls++", false, true, false,
                                 VlmColors::white, true, false, 1.0},
                      ButtonCase{"FocusedGlowsAndGrows", "handler: () => calls++", true, true,
                                 false, VlmColors::white, true, true, 1.03},
                      ButtonCase{"LoadingShowsOnlyTheSpinner",
                                 "handler: () => calls++; loading: true", false, false, true,
                                 VlmColors::textMuted, false, false, 1.0},
                      ButtonCase{"NoActionIsMuted", "", false, false, false, VlmColors::textMuted,
                                 false, false, 1.0},
                      ButtonCase{"OutlinedNeverGlows", "handler: () => calls++; outlined: true",
                                 true, true, false, VlmColors::white, false, false, 1.03}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
