#pragma once

#include "app/widgets/KeyTableView.h"

#include <QAbstractListModel>
#include <QStringList>

#include <functional>

// The radio's one list: the keyboard list with the volume on Ctrl-Up/Down (taken before the list
// would move its row, also without an owner) and a favourite moved with Alt-Up/Down.
class TableRadio : public KeyTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableRadio)

public:
    explicit TableRadio(QWidget* parent = nullptr);

    std::function<void(float pas)> surVolume;
    std::function<void(int pas)> surDeplacer;

    // Replaces the rows (fast for tens of thousands: one plain list model).
    void remplacerLignes(const QStringList& lignes);

protected:
    bool event(QEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;

private:
    class Modele : public QAbstractListModel {
    public:
        using QAbstractListModel::QAbstractListModel;
        int rowCount(const QModelIndex& parent = {}) const override {
            return parent.isValid() ? 0 : int(lignes.size());
        }
        QVariant data(const QModelIndex& index, int role) const override;
        void remplacer(const QStringList& nouvelles) {
            beginResetModel();
            lignes = nouvelles;
            endResetModel();
        }
        QStringList lignes;
    };
    Modele* m_modele;
};
