#pragma once

#include "platform/Dossiers.h"

#include <QString>

// What the program says about its folders and settings files, in the interface language.
namespace AvisDossiers {
// Why a folder or file is not trusted: "Le dossier … appartient à un autre compte." and the like.
QString constat(const Dossiers::Mefiance& mefiance);
// The folders kept on a disk that keeps no permissions and what other accounts can do with what
// they hold (read, change, or both); empty when there are none.
QString sansProtection(const QList<Dossiers::DossierOuvert>& dossiers);
// An older program's folder or settings file that was not read, and why.
QString ancienRefuse(const Dossiers::Mefiance& mefiance);
} // namespace AvisDossiers
