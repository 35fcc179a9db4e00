/*
 * Serves the messages to the list view and keeps each row's worded text. m_messages and m_textes
 * run in parallel: each change updates both between the model's begin and end calls, and a null
 * string marks a text not made yet. data() fills that cache on demand and empties it when the
 * local day changes.
 */
#include "chat/ModeleMessages.h"

#include "chat/DatesChat.h"
#include "platform/Horloge.h"

int ModeleMessages::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ModeleMessages::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_messages.size())
        return {};
    const MessageChat& message = m_messages[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: {
        // The clock is read at most once a second: views ask for every row's text many times.
        if (!m_lectureHorloge.isValid() || m_lectureHorloge.elapsed() > 1000) {
            m_maintenant = Horloge::courante().maintenant().toUTC();
            m_lectureHorloge.start();
            // A row's wording depends on the day, not the exact time, so a new clock reading
            // discards the texts only after midnight.
            const qint64 jour = jourLocal(m_maintenant);
            if (jour != m_jourTextes) {
                m_textes = QList<QString>(m_messages.size());
                m_jourTextes = jour;
            }
        }
        const QDateTime& maintenant = m_maintenant;
        QString& texte = m_textes[index.row()];
        // Null, not empty, is the mark for "to be made".
        if (texte.isNull())
            texte = message.texteLigne(maintenant);
        return texte;
    }
    case RolePseudo:
        return message.pseudo;
    case RoleMoi:
        return message.moi;
    case RoleAnnonce:
        return message.annonce;
    default:
        return {};
    }
}

void ModeleMessages::remplacer(QList<MessageChat> messages) {
    beginResetModel();
    m_messages = std::move(messages);
    m_textes = QList<QString>(m_messages.size());
    endResetModel();
}

void ModeleMessages::ajouter(const MessageChat& message) {
    const int ligne = int(m_messages.size());
    // The view must be told before the list changes, with the index the row will have.
    beginInsertRows({}, ligne, ligne);
    m_messages.append(message);
    m_textes.append(QString());
    endInsertRows();
}

void ModeleMessages::retirer(int ligne) {
    if (ligne < 0 || ligne >= m_messages.size())
        return;
    beginRemoveRows({}, ligne, ligne);
    m_messages.removeAt(ligne);
    m_textes.removeAt(ligne);
    endRemoveRows();
}

void ModeleMessages::retirerPremiers(int nombre) {
    // Asking for more rows than there are empties the list.
    nombre = qMin(nombre, int(m_messages.size()));
    if (nombre <= 0)
        return;
    beginRemoveRows({}, 0, nombre - 1);
    m_messages.remove(0, nombre);
    m_textes.remove(0, nombre);
    endRemoveRows();
}
