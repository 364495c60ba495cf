#pragma once

#include <QQuickPaintedItem>
#include <QVector>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Draws `text` as a QR code (lowest error correction, version chosen by the
// encoder), black modules on white with a quiet margin, scaled to the item.
class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int margin READ margin WRITE setMargin NOTIFY marginChanged)
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int margin() const { return m_margin; }
    void setMargin(int margin);
    int modules() const { return m_size; }
    // Whether the module at (x, y) is dark; for tests and for painting.
    bool isDark(int x, int y) const { return m_dark.value(y * m_size + x, false); }

    void paint(QPainter* painter) override;

signals:
    void textChanged();
    void marginChanged();

private:
    QString m_text;
    int m_margin = 10;
    int m_size = 0;
    QVector<bool> m_dark;
};

} // namespace velmora
