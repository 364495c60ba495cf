/*
 * Grows a temporary runtime directory and a card list file step by step, and checks that each
 * sound path joins the list of outputs only once its socket or card is there. Every step keeps the
 * files of the one before, so the order of the checks matters.
 */
#include "core/playback/audio_outputs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

void touch(const QString& path)
{
    // Opening a file does not create its directory, and pulse/native needs pulse first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(" 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n");
}

// Only the sound paths that are there are tried, silence always last: one
// tried without its server or card prints its failure on the terminal.
TEST(AudioOutputs, OnlyWhatTheMachineHas)
{
    QTemporaryDir runtime;
    const QString cards = runtime.filePath("cards");
    const QString none = runtime.filePath("no-such-file");
    EXPECT_EQ(audioOutputsFor(runtime.path(), false, none), "null") << "a machine without sound";
    EXPECT_EQ(audioOutputsFor(QString(), false, none), "null");

    touch(cards);
    EXPECT_EQ(audioOutputsFor(runtime.path(), false, cards), "alsa,null");
    touch(runtime.filePath("pulse/native"));
    EXPECT_EQ(audioOutputsFor(runtime.path(), false, cards), "pulse,alsa,null");
    touch(runtime.filePath("pipewire-0"));
    EXPECT_EQ(audioOutputsFor(runtime.path(), false, cards), "pipewire,pulse,alsa,null");
    EXPECT_EQ(audioOutputsFor(QString(), true, none), "pulse,null") << "a PULSE_SERVER elsewhere";

    // Opening for writing empties the card list touch() filled: a list that exists but names no
    // card gives no alsa.
    QFile empty(cards);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("--- no soundcards ---\n");
    empty.close();
    EXPECT_EQ(audioOutputsFor(QString(), false, cards), "null");
}

} // namespace
