#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The rows of the TV list: each row's text (also its accessible name) and the text that typing
// in the list matches ("13. BFM TV" in the channel list).
class ModeleLignesTV : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModeleLignesTV)

public:
    explicit ModeleLignesTV(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void definir(const QStringList& lignes, const QStringList& recherche);
    const QStringList& lignes() const { return m_lignes; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndexList match(const QModelIndex& debut, int role, const QVariant& valeur, int nombre,
                          Qt::MatchFlags options) const override;

private:
    QStringList m_lignes;
    QStringList m_recherche;
};
