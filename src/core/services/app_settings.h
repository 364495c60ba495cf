#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>
#include <variant>

namespace velmora {

// The addresses of the services the product talks to besides the provider.
// Command-line options win over environment variables, which win over the
// built-in defaults (none: nothing online is contacted unless configured).
struct AppSettings
{
    QUrl backendUrl;   // the product backend, path "/v1" included
    QUrl metadataUrl;  // the metadata catalogue (titles to IMDb ids)
    QUrl subtitlesUrl; // the subtitle add-on, its configuration segment included
    bool demo = false; // start the stand-in peers and use them for all three
    // Start on the sign-in page even when the last account signs in by itself.
    bool signedOut = false;
    // The PIN that opens locked items until the user sets one of their own.
    QString defaultParentalPin = QStringLiteral("5739");
    // Where to write the time of every frame shown, for the benchmarks; empty: nowhere.
    QString frameLog;

    static AppSettings& current();

    // The settings, or a message for the user when an address is unusable.
    static std::variant<AppSettings, QString> parse(const QStringList& arguments,
                                                    const QProcessEnvironment& environment);
    static QString helpText();
};

} // namespace velmora
