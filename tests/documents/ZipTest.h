#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <archive.h>
#include <archive_entry.h>

#include <functional>

// A zip archive built in memory for the office readers' tests. Each entry's content is
// produced by a writer that may push it in pieces (for entries too large to hold).
struct EntreeZip {
    QByteArray nom;
    std::function<void(const std::function<void(QByteArrayView)>&)> ecrire;
    qint64 taille = 0;
};

inline EntreeZip entreeZip(const QByteArray& nom, const QByteArray& contenu) {
    return {nom, [contenu](const auto& pousser) { pousser(contenu); }, contenu.size()};
}

inline QByteArray zipEnMemoire(const QList<EntreeZip>& entrees) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_bytes_in_last_block(a, 1);
    QByteArray sortie(qsizetype(16) * 1024 * 1024 + 4096 * entrees.size(), '\0');
    size_t utilise = 0;
    archive_write_open_memory(a, sortie.data(), size_t(sortie.size()), &utilise);
    for (const EntreeZip& e : entrees) {
        archive_entry* entree = archive_entry_new();
        archive_entry_set_pathname(entree, e.nom.constData());
        archive_entry_set_filetype(entree, AE_IFREG);
        archive_entry_set_perm(entree, 0644);
        archive_entry_set_size(entree, e.taille);
        archive_write_header(a, entree);
        e.ecrire([&](QByteArrayView morceau) { archive_write_data(a, morceau.data(), size_t(morceau.size())); });
        archive_entry_free(entree);
    }
    archive_write_close(a);
    archive_write_free(a);
    sortie.truncate(qsizetype(utilise));
    return sortie;
}
