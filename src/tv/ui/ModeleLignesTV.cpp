/*
 * Keeps two parallel lists, the shown rows and the texts that typing is matched against, and
 * replaces both together between the reset signals. Views read the first through data(); keyboard
 * search goes through match(), which returns indexes of the same rows.
 */
#include "tv/ui/ModeleLignesTV.h"

void ModeleLignesTV::definir(const QStringList& lignes, const QStringList& recherche) {
    beginResetModel();
    m_lignes = lignes;
    // match() uses a position in m_recherche as a model row, so both lists need the same length;
    // otherwise the shown texts serve for searching too.
    m_recherche = recherche.size() == lignes.size() ? recherche : lignes;
    endResetModel();
}

int ModeleLignesTV::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lignes.size());
}

QVariant ModeleLignesTV::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lignes.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return m_lignes.at(index.row());
    return {};
}

Qt::ItemFlags ModeleLignesTV::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

QModelIndexList ModeleLignesTV::match(const QModelIndex& debut, int role, const QVariant& valeur, int nombre,
                                      Qt::MatchFlags options) const {
    // Typing in the list searches the type-select texts rather than the displayed rows.
    if (role != Qt::DisplayRole)
        return QAbstractListModel::match(debut, role, valeur, nombre, options);
    QModelIndexList resultat;
    const QString cherche = valeur.toString();
    const int n = int(m_recherche.size());
    const int depart = debut.isValid() ? debut.row() : 0;
    for (int i = 0; i < n && (nombre < 0 || resultat.size() < nombre); ++i) {
        // With 5 rows and a start at 3, wrapping visits 3, 4, 0, 1, 2; without it the search ends
        // after 4. An empty list never enters the loop, so n is not zero here.
        const int ligne = (options & Qt::MatchWrap) ? (depart + i) % n : depart + i;
        if (ligne >= n)
            break;
        if (m_recherche.at(ligne).startsWith(cherche, Qt::CaseInsensitive))
            resultat.append(index(ligne));
    }
    return resultat;
}
