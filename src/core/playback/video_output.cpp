/*
 * Paints mpv's picture into a Qt Quick framebuffer and holds the display awake while the item is
 * visible in a window. The GUI side keeps the engine and fit; synchronize copies the engine's
 * handle to the renderer, and render makes the GL context for it on first use. mpv then asks for
 * repaints through a callback that queues update() on the GUI thread, and each new frame is
 * counted there. Render-thread code reaches the item and engine through queued calls on a notifier
 * object. A context has to be freed before its handle is let go.
 */
#include "video_output.h"

#include "display_awake.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <mpv/render_gl.h>

namespace velmora {

namespace {

// Lives on the GUI thread; the render thread only posts calls to it, so the
// item is touched on its own thread and never after it is gone.
class OutputNotifier : public QObject
{
public:
    // Both pointers are set in synchronize while the GUI thread waits, and turn null by themselves
    // if the item or engine dies before a queued call runs.
    QPointer<VideoOutput> output;
    QPointer<VideoEngine> engine;
};

// mpv looks up its GL functions through this, so a context must be current on the calling thread;
// without one each lookup yields null.
void* glProcAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    MpvRenderer() : m_notifier(new OutputNotifier) {}

    // The detach call queued by freeContext goes ahead of the deferred delete, so the notifier is
    // still there to deliver it.
    ~MpvRenderer() override
    {
        freeContext();
        m_notifier->deleteLater();
    }

    void synchronize(QQuickFramebufferObject* item) override
    {
        // The GUI thread is blocked here: reading the item is safe.
        auto* output = static_cast<VideoOutput*>(item);
        // An object can only be moved by the thread it lives on, so this works once, at the first
        // synchronize; later passes find the threads equal and skip it.
        if (m_notifier->thread() != output->thread())
            m_notifier->moveToThread(output->thread()); // made here, on the render thread
        MpvHandle handle = output->handleForRenderer();
        // The old context is freed while m_handle still owns its player; assigning first could
        // destroy the player under a live context. An empty handle ends here too and leaves the
        // renderer painting black.
        if (handle != m_handle) {
            freeContext();
            m_handle = std::move(handle);
        }
        m_notifier->output = output;
        m_notifier->engine = output->engine();
        m_window = output->window();
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override
    {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        return new QOpenGLFramebufferObject(size, format);
    }

    void render() override
    {
        QOpenGLFramebufferObject* target = framebufferObject();
        // Made here because a GL context is current during render. If creation fails, m_context
        // stays null and the next render tries again.
        if (m_handle && !m_context)
            createContext();
        if (!m_context) {
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        // A repaint for another reason, such as a resize, draws the current picture again but
        // lacks the frame flag, so it does not raise the count.
        const bool newFrame = mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME;
        mpv_opengl_fbo fbo{int(target->handle()), target->width(), target->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_context, params);
        // mpv changes GL state that the scene graph relies on; without the reset, other items in
        // the window could be drawn wrongly.
        if (m_window)
            QQuickOpenGLUtils::resetOpenGLState();
        if (newFrame)
            post([](OutputNotifier* n) {
                if (n->output)
                    n->output->noteFrameDrawn();
            });
    }

private:
    // The lambda captures the notifier and not the renderer, which may be gone when the call runs.
    // Using the notifier as context also drops calls still queued when it is deleted.
    template <typename F> void post(F call)
    {
        OutputNotifier* notifier = m_notifier;
        QMetaObject::invokeMethod(
            notifier, [notifier, call] { call(notifier); }, Qt::QueuedConnection);
    }

    void createContext()
    {
        mpv_opengl_init_params glParams{glProcAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glParams},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&m_context, m_handle.get(), params) < 0) {
            m_context = nullptr;
            return;
        }
        // mpv may call this from any of its threads and forbids calling its API inside, so it only
        // queues a repaint. The raw notifier pointer stays valid because freeContext removes the
        // callback before the notifier is deleted.
        mpv_render_context_set_update_callback(
            m_context,
            [](void* notifier) {
                auto* n = static_cast<OutputNotifier*>(notifier);
                QMetaObject::invokeMethod(
                    n,
                    [n] {
                        if (n->output)
                            n->output->update();
                    },
                    Qt::QueuedConnection);
            },
            m_notifier);
        // Queued after the context exists, since the engine may hold back its stream until then.
        post([](OutputNotifier* n) {
            if (n->engine)
                n->engine->attachOutput();
        });
    }

    // Needs the render thread with its GL context current. The callback goes first so that mpv
    // cannot announce frames for a context being freed; a second call does nothing.
    void freeContext()
    {
        if (!m_context)
            return;
        mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
        mpv_render_context_free(m_context);
        m_context = nullptr;
        post([](OutputNotifier* n) {
            if (n->engine)
                n->engine->detachOutput();
        });
    }

    // Shared ownership keeps the player alive until the context is freed, even when the engine is
    // deleted first on the GUI thread.
    MpvHandle m_handle;
    mpv_render_context* m_context = nullptr;
    OutputNotifier* m_notifier;
    QQuickWindow* m_window = nullptr;
};

} // namespace

VideoOutput::VideoOutput(QQuickItem* parent) : QQuickFramebufferObject(parent)
{
    // The frame buffer is sized in device pixels, so the picture stays sharp.
    setTextureFollowsItemSize(true);
}

// Gives back a hold still in force, so that holds and releases stay paired.
VideoOutput::~VideoOutput()
{
    if (m_holdingDisplay)
        DisplayAwake::instance()->release();
}

// Qt calls this on the render thread and owns the returned renderer.
QQuickFramebufferObject::Renderer* VideoOutput::createRenderer() const
{
    return new MpvRenderer;
}

// The fit is applied to the new engine at once, as options set on the old one do not carry over.
// update() brings on the synchronize that hands the renderer the new handle, or an empty one for
// null.
void VideoOutput::setEngine(VideoEngine* engine)
{
    if (m_engine == engine)
        return;
    m_engine = engine;
    applyFit();
    emit engineChanged();
    update();
}

void VideoOutput::setFit(const QString& fit)
{
    if (m_fit == fit)
        return;
    m_fit = fit;
    applyFit();
    emit fitChanged();
}

// "contain" gives keepaspect yes and panscan 0.0, "cover" yes and 1.0, "fill" no and 0.0. An
// unknown value acts like "contain". Both options are written each time, so nothing remains of the
// previous fit.
void VideoOutput::applyFit()
{
    if (!m_engine)
        return;
    m_engine->setOption("keepaspect",
                        m_fit == u"fill" ? QStringLiteral("no") : QStringLiteral("yes"));
    m_engine->setOption("panscan",
                        m_fit == u"cover" ? QStringLiteral("1.0") : QStringLiteral("0.0"));
}

void VideoOutput::noteFrameDrawn()
{
    ++m_framesDrawn;
    emit framesDrawnChanged();
}

// Visibility changes include those caused by a parent item, and a scene change covers both
// entering and leaving a window.
void VideoOutput::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickFramebufferObject::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updateDisplayHold();
}

void VideoOutput::updateDisplayHold()
{
    // Acts on changes alone: moving a visible item straight to another window leaves the value
    // true and takes no second hold.
    const bool shown = isVisible() && window();
    if (shown == m_holdingDisplay)
        return;
    m_holdingDisplay = shown;
    if (shown)
        DisplayAwake::instance()->hold();
    else
        DisplayAwake::instance()->release();
}

} // namespace velmora
