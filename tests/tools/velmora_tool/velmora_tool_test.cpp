// The command-line tool as a whole process: what it prints and how it fails.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun
{
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun tool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VELMORA_TOOL), arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class VelmoraToolTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    const QStringList account{"--base", "http://h:8080", "--user", "me", "--pass", "se/cret"};
};

TEST_F(VelmoraToolTest, IndexAndSearch)
{
    write(path("vod.json"), R"([{"stream_id":1,"name":" Dune ","stream_icon":"http://p/1.jpg",
        "category_id":5,"container_extension":"mkv"},{"stream_id":"2","name":"Dune Two"}])");
    // Found by "DUNE" too: accents are set aside as in the product.
    write(path("series.json"), R"([{"series_id":9,"name":"Düne Show","cover":"http://c"}])");
    const ToolRun vod = tool(QStringList{"index", "vod", path("vod.json")} + account +
                             QStringList{"--write", path("vod.idx")});
    ASSERT_EQ(vod.exitCode, 0) << vod.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(vod.out).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toArray().toVariantList(),
              (QVariantList{"1", "dune", "Dune", "http://p/1.jpg",
                            "http://h:8080/movie/me/se/cret/1.mkv", "5"}));
    EXPECT_EQ(rows[1].toArray()[4].toString(), "http://h:8080/movie/me/se/cret/2.mp4");
    QFile written(path("vod.idx"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("cret")) << "no credential in the index file";

    ASSERT_EQ(tool(QStringList{"index", "series", path("series.json")} + account +
                   QStringList{"--write", path("series.idx")})
                  .exitCode,
              0);
    const ToolRun search = tool(
        QStringList{"search", "DUNE", "--vod", path("vod.idx"), "--series", path("series.idx")} +
        account);
    ASSERT_EQ(search.exitCode, 0) << search.err.toStdString();
    const QJsonArray hits = QJsonDocument::fromJson(search.out).array();
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0].toObject()["streamUrl"], "http://h:8080/movie/me/se/cret/1.mkv");
    EXPECT_EQ(hits[1].toObject()["posterUrl"], QJsonValue::Null);
    EXPECT_EQ(hits[2].toObject()["kind"], "series");
    EXPECT_EQ(hits[2].toObject()["streamUrl"], QJsonValue::Null);
}

TEST_F(VelmoraToolTest, GuideRowsByChannel)
{
    write(path("guide.xml"),
          R"(<tv><programme channel="b" start="20240101120000 +0000" stop="20240101130000 +0000">
             <title>Noon &amp; after</title><desc>D</desc></programme>
             <programme channel="a" start="20240101100000 +0000" stop="20240101110000 +0000">
             <title>Ten</title></programme></tv>)");
    const ToolRun run = tool({"xmltv", path("guide.xml"), "--now", "1704100000000"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject guide = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(guide.keys(), (QStringList{"a", "b"}));
    EXPECT_EQ(guide["b"].toArray()[0].toArray().toVariantList(),
              (QVariantList{1704110400000.0, 1704114000000.0, "Noon & after", "D"}));
}

TEST_F(VelmoraToolTest, BadInputFailsWithOneLine)
{
    write(path("object.json"), R"({"a":1})");
    write(path("broken.xml"), "<tv>\xff</tv>");
    const QList<QStringList> runs{
        QStringList{"index", "vod", path("object.json")} + account,
        QStringList{"index", "vod", path("missing.json")} + account,
        QStringList{"xmltv", path("broken.xml")},
        QStringList{"search", "x", "--vod", path("missing.idx"), "--series", path("missing.idx")} +
            account,
    };
    for (const QStringList& arguments : runs) {
        const ToolRun run = tool(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

} // namespace
