#include "scene/qt/models/ClassicLayoutModel.h"

#include "scene/qt/models/StreamList.h"

namespace qv {

ClassicLayoutModel::ClassicLayoutModel(QObject* parent) : QObject(parent) {}

void ClassicLayoutModel::setScene(SaverSceneModel* scene)
{
    if (scene == m_scene)
        return;
    if (m_scene)
        disconnect(m_scene, nullptr, this, nullptr);
    disconnect(m_feedConnection);
    m_scene = scene;
    if (m_scene) {
        connect(m_scene, &SaverSceneModel::secondChanged, this, &ClassicLayoutModel::refresh);
        connect(m_scene, &SaverSceneModel::compositionChanged, this, &ClassicLayoutModel::refresh);
        connect(m_scene, &SaverSceneModel::inputsChanged, this, &ClassicLayoutModel::refresh);
        connect(m_scene, &SaverSceneModel::sizeChanged, this, &ClassicLayoutModel::arrange);
        connect(m_scene, &SaverSceneModel::feedChanged, this, [this] {
            disconnect(m_feedConnection);
            if (m_scene && m_scene->feed())
                m_feedConnection = connect(m_scene->feed(), &SceneFeed::changed, this, &ClassicLayoutModel::refresh);
            refresh();
        });
        if (m_scene->feed())
            m_feedConnection = connect(m_scene->feed(), &SceneFeed::changed, this, &ClassicLayoutModel::refresh);
    }
    Q_EMIT sceneChanged();
    refresh();
}

void ClassicLayoutModel::setStackHeight(qreal height)
{
    if (height == m_stackHeight)
        return;
    m_stackHeight = height;
    arrange();
}

void ClassicLayoutModel::setFooterHeight(qreal height)
{
    if (height == m_footerHeight)
        return;
    m_footerHeight = height;
    arrange();
}

void ClassicLayoutModel::refresh()
{
    SceneFeed* sceneFeed = m_scene ? m_scene->feed() : nullptr;
    if (!sceneFeed)
        return;
    const AgentFeed& feed = sceneFeed->feed();
    const double now = m_scene->now();
    const std::optional<AgentSession> focused = feed.focused();
    const AgentSession* session = focused ? &*focused : nullptr;
    m_card.show(session, now, feed.focusedIndex(), static_cast<int64_t>(feed.sessions().size()), feed.glass());

    ClassicLayout::FooterInputs inputs;
    inputs.session = session;
    inputs.now = now;
    inputs.todayUsage = &feed.todayUsage();
    inputs.isDemo = feed.isDemo();
    inputs.finished = feed.finished().size();
    inputs.showsClock = m_scene->showsClock();
    const QString footer = QString::fromStdString(ClassicLayout::footer(inputs));
    const QString id = session ? QString::fromStdString(session->id) : QString();
    const QString glass = sceneFeed->glass();
    if (footer != m_footer || id != m_sessionId || m_hasSession != (session != nullptr) || glass != m_glass) {
        m_footer = footer;
        m_sessionId = id;
        m_hasSession = session != nullptr;
        m_glass = glass;
        Q_EMIT changed();
    }
    QVariantList lines = session ? streamList(session->stream) : QVariantList();
    if (lines != m_streamLines) {
        m_streamLines = std::move(lines);
        Q_EMIT streamChanged();
    }
    arrange();
}

void ClassicLayoutModel::arrange()
{
    if (!m_scene || !m_scene->feed())
        return;
    const ClassicLayout::Arrangement next =
        ClassicLayout::arrange(m_scene->feed()->raiseForPassword(), m_scene->sceneHeight(), m_scene->s(),
                               m_stackHeight, m_footerHeight);
    if (next == m_arrangement)
        return;
    m_arrangement = next;
    Q_EMIT arrangementChanged();
}

void ClassicLayoutModel::previous()
{
    step(-1);
}

void ClassicLayoutModel::next()
{
    step(1);
}

void ClassicLayoutModel::step(int64_t delta)
{
    if (m_scene && m_scene->feed())
        m_scene->feed()->feed().step(delta);
}

} // namespace qv
