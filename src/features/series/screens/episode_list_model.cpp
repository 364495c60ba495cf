/*
 * Presents the episodes of a season to QML by role name and marks where to resume. setEpisodes
 * swaps the list and the resume id inside one reset, so a view does not see the new list with the
 * old mark; data works the mark out by comparing ids.
 */
#include "episode_list_model.h"

namespace velmora {

int EpisodeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_episodes.size());
}

QVariant EpisodeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_episodes.size())
        return {};
    const Episode& episode = m_episodes[index.row()];
    switch (role) {
    case EpisodeIdRole:
        return episode.id;
    case NumberRole:
        return episode.episodeNum;
    case TitleRole:
        return episode.title;
    case StillRole:
        return episode.imageUrl.value_or(QString());
    case DurationRole:
        // 45 minutes reads "45m"; an unknown length gives an empty text.
        return episode.durationMins ? QString::number(*episode.durationMins) + u'm' : QString();
    case PlotRole:
        return episode.plot;
    case ResumeRole:
        // Without the empty test, an episode with an empty id would be marked when there is
        // nothing to resume.
        return !m_resumeId.isEmpty() && episode.id == m_resumeId;
    default:
        return {};
    }
}

QHash<int, QByteArray> EpisodeListModel::roleNames() const
{
    return {{EpisodeIdRole, "episodeId"}, {NumberRole, "number"},     {TitleRole, "title"},
            {StillRole, "still"},         {DurationRole, "duration"}, {PlotRole, "plot"},
            {ResumeRole, "resumeHere"}};
}

void EpisodeListModel::setEpisodes(QList<Episode> episodes, const QString& resumeId)
{
    beginResetModel();
    m_episodes = std::move(episodes);
    m_resumeId = resumeId;
    endResetModel();
}

} // namespace velmora
