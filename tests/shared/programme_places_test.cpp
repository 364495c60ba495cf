#include "shared/programme_places.h"

#include <gtest/gtest.h>

using namespace velmora;

// The two-hour window of the live TV guide, drawn at 5 pixels a minute.
TEST(ProgrammePlaces, BlocksAreClippedToTheWindow)
{
    const QDateTime start(QDate(2026, 12, 15), QTime(20, 0));
    const auto at = [&](int minutes) { return start.addSecs(minutes * 60); };
    struct Case
    {
        const char* what;
        int from, to; // minutes from the window's start
        bool drawn;
        double x, width; // at 5 pixels per minute
    } const cases[] = {
        {"inside", 10, 40, true, 50, 148},
        {"over the left edge", -30, 30, true, 0, 148},
        {"over the right edge", 100, 200, true, 500, 98},
        {"over both edges", -10, 130, true, 0, 598},
        {"ends where the window starts", -30, 0, false, 0, 0},
        {"starts where the window ends", 120, 150, false, 0, 0},
        {"no length: drawn with no width", 60, 60, true, 300, 0},
    };
    for (const Case& c : cases) {
        const QList<EpgEntry> programmes{{"P", "", at(c.from), at(c.to)}};
        const QList<ProgrammePlace> places = placeProgrammes(programmes, start, 120);
        ASSERT_EQ(places.size(), c.drawn ? 1 : 0) << c.what;
        if (!c.drawn)
            continue;
        EXPECT_DOUBLE_EQ(places[0].x(5.0), c.x) << c.what;
        EXPECT_DOUBLE_EQ(places[0].width(5.0), c.width) << c.what;
    }

    // Less than 2 pixels wide: drawn with no width rather than a negative one.
    const QList<EpgEntry> tiny{{"Tiny", "", at(50), at(51).addSecs(-1)},
                               {"Next", "", at(51), at(90)}};
    const QList<ProgrammePlace> places = placeProgrammes(tiny, start, 120);
    ASSERT_EQ(places.size(), 2);
    EXPECT_EQ(places[0].width(1.0), 0.0);
    EXPECT_EQ(places[1].index, 1) << "blocks keep the programme's place in the list";
    EXPECT_DOUBLE_EQ(places[1].x(1.0), 51.0);
}
