#pragma once

#include "shared/services/notices.h"
#include "shared/services/pin_gate.h"

#include <QList>
#include <QStringList>

namespace velmora::test {

// A PIN gate whose prompt is answered by the test: each request is recorded
// with its title and given the next of `replies` (false when none is left),
// as the prompt view would after the user typed or cancelled. What the
// gate tells the user lands in `told`.
struct AnsweringPinGate
{
    explicit AnsweringPinGate(LocalStore* store) : gate(store, &notices)
    {
        QObject::connect(&notices, &Notices::posted, &gate,
                         [this](int, const QString& text) { told.append(text); });
        QObject::connect(&gate, &PinGate::promptRequested, &gate,
                         [this](int id, const QString& title) {
                             prompts.append(title);
                             gate.answer(id, replies.isEmpty() ? false : replies.takeFirst());
                         });
    }

    Notices notices{nullptr};
    PinGate gate;
    QStringList prompts;
    QStringList told;
    QList<bool> replies;
};

} // namespace velmora::test
