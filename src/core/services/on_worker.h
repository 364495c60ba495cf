#pragma once

#include "core/net/errors.h"

#include <QCoroFuture>
#include <QtConcurrent>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace velmora {

// Runs `work` (plain data in, plain data out) on a background worker. Its
// result comes back by pointer, since a future hands its result over by
// copy, which for a large guide or index doubled the peak memory. A failure
// comes back as a FormatError with its message; QtConcurrent would turn the
// exception into an anonymous one.
template <class Work> QCoro::Task<std::shared_ptr<std::invoke_result_t<Work&>>> onWorker(Work work)
{
    using Result = std::invoke_result_t<Work&>;
    struct Outcome
    {
        std::shared_ptr<Result> result;
        std::optional<std::string> error;
    };
    // Named, not a temporary inside co_await: g++ 12 destroys such
    // temporaries twice.
    QFuture<Outcome> running = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.result = std::make_shared<Result>(work());
        } catch (const std::exception& error) {
            outcome.error = std::string(error.what());
        }
        return outcome;
    });
    const Outcome outcome = co_await running;
    if (outcome.error)
        throw FormatError(QString::fromStdString(*outcome.error));
    co_return outcome.result;
}

// UTF-8 bytes, a view into parsed data, as a QString.
inline QString utf8Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace velmora
