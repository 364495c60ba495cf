#pragma once

#include "video_engine.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Draws one VideoEngine's picture through the libmpv render API. The render
// context lives on the render thread: it is made there, drawn there and freed
// there, and the client API is never called from that thread.
class VideoOutput : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::VideoEngine* engine READ engine WRITE setEngine NOTIFY engineChanged)
    // "contain" shows the whole picture, "cover" fills and crops, "fill" stretches.
    Q_PROPERTY(QString fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    explicit VideoOutput(QQuickItem* parent = nullptr);
    ~VideoOutput() override;

    Renderer* createRenderer() const override;

    VideoEngine* engine() const { return m_engine; }
    void setEngine(VideoEngine* engine);
    QString fit() const { return m_fit; }
    void setFit(const QString& fit);
    int framesDrawn() const { return m_framesDrawn; }

    // Read by the renderer while the GUI thread is blocked in synchronize.
    MpvHandle handleForRenderer() const { return m_engine ? m_engine->handle() : MpvHandle(); }
    void noteFrameDrawn();

signals:
    void engineChanged();
    void fitChanged();
    void framesDrawnChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void applyFit();
    void updateDisplayHold();

    QPointer<VideoEngine> m_engine;
    QString m_fit = QStringLiteral("contain");
    bool m_holdingDisplay = false;
    int m_framesDrawn = 0;
};

} // namespace velmora
