// A process that dies while it writes the store, for the crash tests.
//   store_crash_helper FOLDER before-rename   killed after writing, before the rename
//   store_crash_helper FOLDER loop            saves until it is killed from outside
#include "core/services/local_store.h"
#include "core/services/secret_store.h"
#include "support/await.h"

#include <QCoreApplication>
#include <csignal>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    velmora::SecretStore::instance()->setServiceName("VelmoraTV-crash-helper");
    velmora::LocalStore store(QString::fromLocal8Bit(argv[1]));
    velmora::test::await(store.load());
    const QByteArray mode(argv[2]);
    if (mode == "before-rename") {
        store.setBeforeCommitHook([] { std::raise(SIGKILL); });
        store.toggleFavorite(
            {"new", velmora::ContentKind::Movie, "Written but never committed", std::nullopt});
        return 3; // not reached
    }
    for (int i = 0;; ++i) {
        const QString id = QString::number(i % 50);
        store.toggleFavorite({id, velmora::ContentKind::Movie,
                              QString("Movie %1 ").arg(i).repeated(20), std::nullopt});
        store.addRecentChannel({id, velmora::ContentKind::Channel, "Channel " + id, std::nullopt});
    }
}
