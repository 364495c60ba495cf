// libFuzzer target for store.json: any bytes are loaded as the store's file,
// saved, and loaded and saved again. The second load must hold what the
// first did, so the two saved files must be the same bytes.
#include "core/services/local_store.h"
#include "fuzz_support.h"

#include <QFile>

using namespace velmora;

namespace {

QByteArray loadAndSave(const QString& folder)
{
    LocalStore store(folder);
    if (!store.readFile())
        fuzz::fault("the store's folder could not be used");
    store.save();
    QFile file(folder + QStringLiteral("/store.json"));
    if (!file.open(QIODevice::ReadOnly))
        fuzz::fault("the store was not saved");
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QString folder = fuzz::emptyScratchFolder();
    QFile file(folder + QStringLiteral("/store.json"));
    if (!file.open(QIODevice::WriteOnly))
        fuzz::fault("the scratch folder is not writable");
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    const QByteArray first = loadAndSave(folder);
    const QByteArray second = loadAndSave(folder);
    if (first != second)
        fuzz::fault("a saved store reads back differently");
    return 0;
}
