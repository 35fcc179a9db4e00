#include "chat/ModeleMessages.h"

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
    case Qt::ToolTipRole:
        return message.texteLigne(Horloge::courante().maintenant().toUTC());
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
    endResetModel();
}

void ModeleMessages::ajouter(const MessageChat& message) {
    const int ligne = int(m_messages.size());
    beginInsertRows({}, ligne, ligne);
    m_messages.append(message);
    endInsertRows();
}

void ModeleMessages::retirer(int ligne) {
    if (ligne < 0 || ligne >= m_messages.size())
        return;
    beginRemoveRows({}, ligne, ligne);
    m_messages.removeAt(ligne);
    endRemoveRows();
}

void ModeleMessages::retirerPremiers(int nombre) {
    nombre = qMin(nombre, int(m_messages.size()));
    if (nombre <= 0)
        return;
    beginRemoveRows({}, 0, nombre - 1);
    m_messages.remove(0, nombre);
    endRemoveRows();
}
