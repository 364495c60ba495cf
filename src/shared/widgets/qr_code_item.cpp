/*
 * Encodes the text once, when it changes, into a square grid of dark flags stored row by row, and
 * paints from that grid. Resizing or a new margin therefore needs no new encoding.
 */
#include "qr_code_item.h"

#include <QPainter>
#include <qrencode.h>

namespace velmora {

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Cleared first, so empty text or a failed encoding leaves size 0 and paint() draws only the
    // white background.
    m_size = 0;
    m_dark.clear();
    const QByteArray utf8 = text.toUtf8();
    if (!utf8.isEmpty()) {
        if (QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_L)) {
            m_size = code->width;
            m_dark.resize(m_size * m_size);
            // Bit 0 of each byte from libqrencode is the module's colour; the higher bits describe
            // its role and are masked off.
            for (int i = 0; i < m_size * m_size; ++i)
                m_dark[i] = code->data[i] & 1;
            QRcode_free(code);
        }
    }
    emit textChanged();
    update();
}

void QrCodeItem::setMargin(int margin)
{
    if (m_margin == margin)
        return;
    m_margin = margin;
    emit marginChanged();
    update();
}

void QrCodeItem::paint(QPainter* painter)
{
    const QRectF area = boundingRect();
    painter->fillRect(area, Qt::white);
    if (m_size == 0)
        return;
    // For an item of 300 by 230 with margin 10 and 21 modules, side is 210, a module is 10 wide
    // and the origin is (45, 10).
    const qreal side = std::min(area.width(), area.height()) - 2 * m_margin;
    const qreal module = side / m_size;
    const QPointF origin(area.x() + (area.width() - side) / 2,
                         area.y() + (area.height() - side) / 2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    // The extra 0.01 makes neighbours overlap slightly, so fractional module sizes leave no white
    // hairlines.
    for (int y = 0; y < m_size; ++y)
        for (int x = 0; x < m_size; ++x)
            if (isDark(x, y))
                painter->drawRect(QRectF(origin.x() + x * module, origin.y() + y * module,
                                         module + 0.01, module + 0.01));
}

} // namespace velmora
