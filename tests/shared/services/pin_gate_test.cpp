/*
 * Runs the PIN gate over real stores, first with prompts answered from a list and then with the
 * real dialogs in a window. The fixture tests build a fresh store for each test, queue replies,
 * await the gate's tasks, and then check both the result and the list of prompts, so a needless
 * question fails as surely as a wrong answer. The window test uses the process-wide store and gate
 * instead and types at the dialogs with key events. Secret entries are kept apart by a service
 * name that has to be set before a PIN is saved.
 */
#include "core/services/local_store.h"
#include "core/services/secret_store.h"
#include "shared/services/held_keys.h"
#include "shared/services/pin_gate.h"
#include "support/answering_pin_gate.h"
#include "support/await.h"
#include "support/qml_test_support.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

class PinGateTest : public ::testing::Test
{
protected:
    // Declaration order matters: the gate holds a plain pointer to the store, and the store works
    // in the folder. Members are destroyed in reverse, so each goes before what it depends on.
    QTemporaryDir folder;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<test::AnsweringPinGate> pins;

    void SetUp() override
    {
        // Entries of one test never meet another's in the shared keyring.
        SecretStore::instance()->setServiceName("VelmoraTV-test-pin-" +
                                                QUuid::createUuid().toString(QUuid::Id128));
        store = std::make_unique<LocalStore>(folder.path());
        test::await(store->load());
        pins = std::make_unique<test::AnsweringPinGate>(store.get());
    }
    // Waits for the store's pending secret work while the store and its folder still exist; the
    // members are destroyed only after this.
    void TearDown() override { test::await(store->secretsSettled()); }
};

TEST_F(PinGateTest, UnlockingAsksOncePerItemAndRun)
{
    // No reply is queued here, since this call must get its answer without a prompt.
    EXPECT_TRUE(test::await(pins->gate.ensureUnlocked(LockKind::LiveCategory, "3")));
    EXPECT_TRUE(pins->prompts.isEmpty()) << "an item that is not locked never asks";

    store->toggleCatLock(LockKind::LiveCategory, "3");
    store->toggleCatLock(LockKind::LiveCategory, "4");
    // A refusal must not be remembered as an answer: the same item asks again on the next call,
    // and only the accepted PIN opens it.
    pins->replies = {false};
    EXPECT_FALSE(test::await(pins->gate.ensureUnlocked(LockKind::LiveCategory, "3")));
    pins->replies = {true};
    EXPECT_TRUE(test::await(pins->gate.ensureUnlocked(LockKind::LiveCategory, "3")));
    EXPECT_EQ(pins->prompts, QStringList({"Enter PIN to unlock", "Enter PIN to unlock"}));
    EXPECT_TRUE(test::await(pins->gate.ensureUnlocked(LockKind::LiveCategory, "3")));
    EXPECT_EQ(pins->prompts.size(), 2) << "unlocked for the rest of the run";
    pins->replies = {true};
    EXPECT_TRUE(test::await(pins->gate.ensureUnlocked(LockKind::LiveCategory, "4")));
    EXPECT_EQ(pins->prompts.size(), 3) << "another locked category asks again";
    // The unlocked state belongs to the gate, while the lock itself stays in the store.
    EXPECT_TRUE(store->isCatLocked(LockKind::LiveCategory, "3"))
        << "unlocking for the run keeps the lock";
}

TEST_F(PinGateTest, TogglingALockNeedsThePin)
{
    pins->replies = {false};
    // The result has three values: nullopt when the PIN was refused and nothing changed, otherwise
    // the new state, true for locked and false for unlocked. Comparing with the optional keeps a
    // refusal apart from an unlock, because nullopt does not equal false.
    EXPECT_EQ(test::await(pins->gate.toggleLock(LockKind::Channel, "1001")), std::nullopt);
    EXPECT_FALSE(store->isCatLocked(LockKind::Channel, "1001"));
    pins->replies = {true};
    EXPECT_EQ(test::await(pins->gate.toggleLock(LockKind::Channel, "1001")), true);
    EXPECT_TRUE(store->isCatLocked(LockKind::Channel, "1001"));
    pins->replies = {true};
    EXPECT_EQ(test::await(pins->gate.toggleLock(LockKind::Channel, "1001")), false);
    EXPECT_FALSE(store->isCatLocked(LockKind::Channel, "1001"));
    // The wording follows the state before the toggle. The first attempt was refused, so the item
    // was still unlocked at the second, and both say "lock"; only the third finds it locked.
    EXPECT_EQ(pins->prompts,
              QStringList({"Enter PIN to lock", "Enter PIN to lock", "Enter PIN to unlock"}));
}

TEST_F(PinGateTest, NewPinRules)
{
    // The error text is the whole result, and an empty one means saved. "+123" has four characters
    // and would pass as a number, so each character has to be a digit. "0042" shows that the PIN
    // is kept as text, with its leading zeros.
    const struct
    {
        const char* pin;
        const char* confirmation;
        const char* error;
    } cases[] = {
        {"123", "123", "PIN must be 4 digits"},
        {"12345", "12345", "PIN must be 4 digits"},
        {"12a4", "12a4", "PIN must be 4 digits"},
        {"+123", "+123", "PIN must be 4 digits"},
        {"1234", "1235", "PINs do not match"},
        {"", "", "PIN must be 4 digits"},
        {"0042", "0042", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::await(pins->gate.saveNewPin(c.pin, c.confirmation)), c.error) << c.pin;
    EXPECT_EQ(store->parentalPin(), "0042");
    EXPECT_EQ(pins->gate.checkPin("0042"), "");
    // The entry is compared exactly: a trailing space is not trimmed away.
    EXPECT_EQ(pins->gate.checkPin("0042 "), "Incorrect PIN");
}

// Guessing all ten thousand PINs: three wrong ones are free, then each wrong
// one makes the next check wait twice as long, and while it waits even the
// right PIN is refused. The right PIN after the wait starts the count anew.
TEST_F(PinGateTest, WrongPinsSlowGuessingDown)
{
    ASSERT_EQ(test::await(pins->gate.saveNewPin("2580", "2580")), "");
    qint64 now = 1'000'000;
    // The clock reads now by reference, in milliseconds, so adding to now moves the gate's time
    // without real waiting. It is set before the first wrong PIN, so all waits are measured on it.
    pins->gate.setClock([&] { return now; });
    for (const char* wrong : {"0000", "0001", "0002"})
        EXPECT_EQ(pins->gate.checkPin(wrong), "Incorrect PIN") << wrong;
    EXPECT_EQ(pins->gate.checkPin("0003"), "Incorrect PIN. Try again in 30 s.");
    EXPECT_EQ(pins->gate.checkPin("2580"), "Too many wrong PINs. Try again in 30 s.");
    now += 29'500;
    // 29,500 of the 30,000 ms have passed. The 500 ms left are rounded up to 1 s, so the user is
    // not told to wait 0 s.
    EXPECT_EQ(pins->gate.checkPin("2580"), "Too many wrong PINs. Try again in 1 s.");
    now += 500;
    // Exactly 30,000 ms after the fourth wrong PIN the gate checks again. The wait goes from 30 to
    // 60 s, so the two tries refused in between neither counted as wrong nor restarted the wait.
    EXPECT_EQ(pins->gate.checkPin("0004"), "Incorrect PIN. Try again in 60 s.");
    now += 60'000;
    EXPECT_EQ(pins->gate.checkPin("0005"), "Incorrect PIN. Try again in 120 s.");
    // Each round steps a full 900 s, so the wait before it is over and the guess is really
    // checked. From 120 s the waits go to 240, 480 and then 900 instead of 960, and stay there.
    for (int i = 0; i < 20; ++i) { // the wait stops growing at 15 minutes
        now += 15 * 60'000;
        pins->gate.checkPin("0006");
    }
    EXPECT_EQ(pins->gate.checkPin("2580"), "Too many wrong PINs. Try again in 900 s.");
    now += 15 * 60'000;
    EXPECT_EQ(pins->gate.checkPin("2580"), "");
    EXPECT_EQ(pins->gate.checkPin("0007"), "Incorrect PIN") << "the count starts anew";
}

// A PIN was set (the store says so) but protected storage has none: nothing
// opens, nothing is asked, and the user is told why.
TEST_F(PinGateTest, AnUnreadablePinOpensNothingAndSaysWhy)
{
    // The store file is written by hand, and closed to flush it, before the store loads it. The
    // fixture has just chosen a new service name, so no PIN can be found under it although pinSet
    // is true.
    QTemporaryDir other;
    QFile file(other.filePath("store.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"prefs":{"pinSet":true,"lockedCats":["live:3"]}})");
    file.close();
    LocalStore locked(other.path());
    test::await(locked.load());
    test::AnsweringPinGate gate(&locked);
    // A yes is ready on purpose: if the gate did ask, the lock would open and the checks below
    // would fail.
    gate.replies = {true};

    EXPECT_FALSE(test::await(gate.gate.ensureUnlocked(LockKind::LiveCategory, "3")));
    EXPECT_EQ(test::await(gate.gate.toggleLock(LockKind::LiveCategory, "3")), std::nullopt);
    EXPECT_TRUE(gate.prompts.isEmpty());
    // One message for each of the two refused calls. checkPin below returns the same text to its
    // caller instead.
    EXPECT_EQ(gate.told, QStringList(2, PinGate::unreadablePinText()));
    EXPECT_EQ(gate.gate.checkPin("5739"), PinGate::unreadablePinText());
    EXPECT_TRUE(locked.isCatLocked(LockKind::LiveCategory, "3"));
    // The lock is looked at before the PIN, so an unreadable PIN does not shut what was never
    // locked.
    EXPECT_TRUE(test::await(gate.gate.ensureUnlocked(LockKind::LiveCategory, "4")))
        << "what is not locked opens";
}

// The prompt in a real window, typed at with the keyboard.
TEST(PinPromptWindow, TypedAtInAWindow)
{
    // The process's own store answers here; its PIN goes to entries of this test.
    SecretStore::instance()->setServiceName("VelmoraTV-test-pin-window-" +
                                            QUuid::createUuid().toString(QUuid::Id128));
    HeldKeys::instance(); // as the program makes it when it starts: it cleans the keys
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    auto window = test::createQml(engine, R"(
        import QtQuick
        import Velmora
        Window {
            width: 800; height: 600; visible: true; color: "#050615"
            PinPromptHost { anchors.fill: parent }
            PinDialog { objectName: "plainDialog"; title: "Check"; enterSubmits: false }
            SetPinDialog { objectName: "setPinDialog" }
        })");
    ASSERT_TRUE(window);
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quickWindow));
    quickWindow->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(quickWindow));
    // The steps below need a PIN of four characters other than 1111, which serves as the wrong
    // one.
    const QString pin = LocalStore::instance()->parentalPin().value_or("<unreadable>");

    const auto type = [&](const QString& text) {
        for (QChar c : text)
            QTest::keyClick(quickWindow, c.toLatin1());
    };
    const auto fieldText = [&](const char* dialog) {
        QObject* field = test::findNamed(test::findNamed(window.get(), dialog), "pinField");
        return field ? field->property("text").toString() : QString("<none>");
    };

    // Empty while the prompt is open, which keeps "not answered yet" apart from a dismissal's
    // false.
    std::optional<bool> result;
    // The coroutine reaches its captures through this lambda object, so the lambda has to stay a
    // named variable that outlives each run. The task it returns is dropped by the callers; the
    // end shows only in result.
    auto asking = [&]() -> QCoro::Task<> {
        QCoro::Task<bool> verifying = PinGate::instance()->verify("Enter PIN to unlock");
        result = co_await std::move(verifying);
    };
    asking();
    QObject* prompt = test::findNamed(window.get(), "pinPrompt");
    // A popup's opened turns true only after its enter transition, so keys are not sent to a
    // half-open prompt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt->property("opened").toBool(); }, 3000));
    test::settle(100);
    // Opened by a held OK: the rest of that hold, repeats and X11's stray
    // release and press among them (made repeats by HeldKeys), answers nothing.
    const auto send = [&](QEvent::Type type, bool autoRepeat) {
        QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, "\r", autoRepeat);
        QGuiApplication::sendEvent(quickWindow, &event);
    };
    send(QEvent::KeyPress, true);
    // This release and the press after it are the stray pair, sent without the repeat mark and
    // back to back, with no event loop between them. Taken at face value, that press would submit
    // an empty PIN.
    send(QEvent::KeyRelease, false);
    send(QEvent::KeyPress, false);
    send(QEvent::KeyPress, true);
    send(QEvent::KeyRelease, false);
    EXPECT_EQ(prompt->property("errorText"), "") << "the hold is no answer";
    EXPECT_FALSE(result.has_value());
    // Lets the hold end first, so that the Return after the digits counts as a new press.
    QTest::qWait(150);
    type("1111");
    QTest::keyClick(quickWindow, Qt::Key_Return);
    test::settle(50);
    EXPECT_EQ(prompt->property("errorText"), "Incorrect PIN");
    EXPECT_FALSE(result.has_value()) << "a wrong PIN keeps the prompt open";
    EXPECT_EQ(fieldText("pinPrompt"), "") << "the wrong digits are gone: a remote cannot delete";

    type(pin + "9");
    EXPECT_EQ(fieldText("pinPrompt"), pin) << "no fifth character";
    QTest::qWait(150); // a fresh press, apart from the last one
    QTest::keyClick(quickWindow, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 3000));
    EXPECT_TRUE(*result);

    // Escape dismisses: false.
    result.reset();
    // The result was cleared first; the old true would end the wait below at once. A right PIN
    // given earlier does not spare verify a new prompt.
    asking();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt->property("opened").toBool(); }, 3000));
    test::settle(100);
    QTest::keyClick(quickWindow, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 3000));
    EXPECT_FALSE(*result);
    // Waits until the prompt is gone, exit transition included, so the next dialog gets the keys.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompt->property("visible").toBool(); }, 3000));

    // In the plain dialog Enter does nothing; only OK checks.
    QObject* plain = test::findNamed(window.get(), "plainDialog");
    QMetaObject::invokeMethod(plain, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain->property("opened").toBool(); }, 3000));
    test::settle(100);
    type(pin);
    QTest::keyClick(quickWindow, Qt::Key_Return);
    test::settle(100);
    EXPECT_TRUE(plain->property("opened").toBool());
    // Stands in for the OK button. The dialog closes on the digits typed before, so Return has
    // neither submitted nor cleared them.
    QMetaObject::invokeMethod(plain, "submit");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !plain->property("visible").toBool(); }, 3000));

    // A new PIN, typed twice and saved with the keys alone; the dialog
    // closes once protected storage has taken it.
    QObject* setPin = test::findNamed(window.get(), "setPinDialog");
    QMetaObject::invokeMethod(setPin, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return setPin->property("opened").toBool(); }, 3000));
    test::settle(100);
    const auto setPinText = [&](const char* field) {
        QObject* item = test::findNamed(setPin, field);
        return item ? item->property("text").toString() : QString("<none>");
    };
    type("2580");
    QTest::keyClick(quickWindow, Qt::Key_Down);
    type("2581");
    QTest::keyClick(quickWindow, Qt::Key_Down);
    QTest::keyClick(quickWindow, Qt::Key_Return);
    // Saving is asynchronous, so the error is waited for rather than read straight after the key.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return setPin->property("errorText").toString() == "PINs do not match"; }, 3000));
    EXPECT_TRUE(setPin->property("opened").toBool());
    // Joined, the two texts are empty only if both fields exist and were cleared.
    EXPECT_EQ(setPinText("newPin") + setPinText("confirmPin"), "") << "typed again from the start";
    // OK moves on from the first field, and OK in the second saves.
    type("2580");
    // The digits above went in without moving the focus, so the failed save must have put it back
    // on the first field.
    QTest::qWait(150);
    QTest::keyClick(quickWindow, Qt::Key_Return);
    type("2580");
    QTest::qWait(150);
    QTest::keyClick(quickWindow, Qt::Key_Return);
    // The longer limit leaves time for protected storage; if the dialog stays open, its error text
    // is printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !setPin->property("visible").toBool(); }, 5000))
        << setPin->property("errorText").toString().toStdString();
    EXPECT_EQ(LocalStore::instance()->parentalPin(), "2580");
}

} // namespace
