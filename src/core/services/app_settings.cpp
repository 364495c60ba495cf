/*
 * Builds the settings from the command line and the environment. parse() and helpText() fill their
 * parsers through the same addOptions(), so the help lists exactly the options that are accepted.
 * parse() returns either complete settings or a message and does not touch current(); putting the
 * result there is left to its caller.
 */
#include "app_settings.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace velmora {

namespace {

// One row ties an option and its variable to the field they fill. The member pointer lets parse()
// store each address in a loop, so a new row is enough to add an option, its help text and its
// checks.
struct UrlSetting
{
    const char* option;
    const char* variable;
    const char* description;
    QUrl AppSettings::*field;
};

const UrlSetting kUrlSettings[] = {
    {"backend-url", "VELMORA_BACKEND_URL", "Base URL of the product backend, ending in /v1.",
     &AppSettings::backendUrl},
    {"metadata-url", "VELMORA_METADATA_URL", "Base URL of the metadata catalogue.",
     &AppSettings::metadataUrl},
    {"subtitles-url", "VELMORA_SUBTITLES_URL",
     "Base URL of the subtitle add-on, with its configuration segment.",
     &AppSettings::subtitlesUrl},
};

void addOptions(QCommandLineParser& parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(
        {"demo",
         "Start built-in stand-in servers (provider, guide, backend, subtitles) and use them."});
    for (const UrlSetting& setting : kUrlSettings) {
        parser.addOption({setting.option,
                          QStringLiteral("%1 Environment: %2.")
                              .arg(QString::fromLatin1(setting.description),
                                   QString::fromLatin1(setting.variable)),
                          "url"});
    }
    parser.addOption({"default-pin",
                      "Parental PIN in force until the user sets one (four digits). "
                      "Environment: VELMORA_DEFAULT_PIN.",
                      "pin"});
    parser.addOption(
        {"signed-out", "Start on the sign-in page, even with Sign In Automatically on."});
    parser.addOption({"frame-log",
                      "Write the time of every frame shown to this file (for the benchmarks).",
                      "file"});
}

} // namespace

AppSettings& AppSettings::current()
{
    static AppSettings settings;
    return settings;
}

QString AppSettings::helpText()
{
    QCommandLineParser parser;
    addOptions(parser);
    return parser.helpText();
}

std::variant<AppSettings, QString> AppSettings::parse(const QStringList& arguments,
                                                      const QProcessEnvironment& environment)
{
    QCommandLineParser parser;
    addOptions(parser);
    // Unlike process(), parse() neither prints nor exits, so help and version requests are left to
    // the caller. The first argument is taken as the program's name and skipped.
    if (!parser.parse(arguments))
        return parser.errorText();

    AppSettings settings;
    settings.demo = parser.isSet("demo");
    settings.signedOut = parser.isSet("signed-out");
    settings.frameLog = parser.value("frame-log");
    for (const UrlSetting& setting : kUrlSettings) {
        // An option that is given wins even when its value is empty: "--backend-url=" hides the
        // variable and leaves the address unset.
        const QString text = parser.isSet(setting.option)
                                 ? parser.value(setting.option)
                                 : environment.value(QString::fromLatin1(setting.variable));
        if (text.isEmpty())
            continue;
        const QUrl url(text, QUrl::StrictMode);
        // The host and scheme checks catch text that is still a valid URL: "localhost:8080/v1"
        // parses with "localhost" as its scheme and no host, and is refused.
        if (!url.isValid() || url.host().isEmpty() ||
            (url.scheme() != u"http" && url.scheme() != u"https"))
            return QStringLiteral("%1 is not a web address (from --%2 or %3)")
                .arg(text, QString::fromLatin1(setting.option),
                     QString::fromLatin1(setting.variable));
        settings.*setting.field = url;
    }
    const QString pin = parser.isSet("default-pin")
                            ? parser.value("default-pin")
                            : environment.value(QStringLiteral("VELMORA_DEFAULT_PIN"));
    // An empty value keeps the built-in PIN. The message for a bad one does not repeat it, unlike
    // the message for a bad address.
    if (!pin.isEmpty()) {
        static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
        if (!fourDigits.match(pin).hasMatch())
            return QStringLiteral("the default PIN must be four digits");
        settings.defaultParentalPin = pin;
    }
    return settings;
}

} // namespace velmora
