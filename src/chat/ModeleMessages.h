#pragma once

#include "chat/MessageChat.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>

// The rows of the chat's list: the room's messages or the open private conversation's. Rows are
// inserted and removed one operation at a time; only a whole new list resets the model. Each
// row's text is the message's row text (date against the program's clock), which is also what
// the screen reader reads.
class ModeleMessages : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModeleMessages)

public:
    enum Role { RolePseudo = Qt::UserRole + 1, RoleMoi, RoleAnnonce };

    explicit ModeleMessages(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<MessageChat>& messages() const { return m_messages; }
    bool isEmpty() const { return m_messages.isEmpty(); }
    int size() const { return int(m_messages.size()); }

    void remplacer(QList<MessageChat> messages);
    void ajouter(const MessageChat& message);
    void retirer(int ligne);
    // The `nombre` oldest rows, in one removal.
    void retirerPremiers(int nombre);

private:
    QList<MessageChat> m_messages;
    // Each row's text, made once per day (the date part changes at midnight).
    mutable QList<QString> m_textes;
    mutable qint64 m_jourTextes = 0;
    mutable QDateTime m_maintenant;
    mutable QElapsedTimer m_lectureHorloge;
};
