#pragma once

// The password vault: password and recovery-key hashes, key derivation, AES-256-GCM boxes.
//   verifierMotDePasse(tape, config)                  // against salt/password/scheme
//   std::optional<CleCoffre> k = ouvrirCle(config.coffre_mdp, tape, config.coffre_sel_mdp);
//   std::optional<QString> boite = scellerListe(config.sites, *k);
// Nothing here shows anything: failures come back as nothing, false or "", for the calling
// dialog to report. A sealed box is Base64 (with padding) of nonce(12) + ciphertext + tag(16).

#include "settings/CleCoffre.h"
#include "settings/Configuration.h"
#include "settings/Hachage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Recovery keys: 20 symbols of this alphabet in five groups of four joined by "-".
inline constexpr char kAlphabetRecuperation[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// A new recovery key (24 characters); "" when no random source answered.
QString nouvelleCleRecuperation();
// Upper case, letters and digits only.
QString normaliserCle(const QString& texte);

bool verifierMotDePasse(const QString& motDePasse, const Configuration& config);
bool verifierCleRecuperation(const QString& cle, const Configuration& config);

std::optional<CleCoffre> deriverCle(const QString& secret, const QString& sel);
std::optional<QString> scellerDonnees(const QByteArray& donnees, const CleCoffre& cle);
std::optional<QByteArray> ouvrirDonnees(const QString& base64, const CleCoffre& cle);
std::optional<QString> scellerCle(const CleCoffre& cleCoffre, const QString& secret, const QString& sel);
std::optional<CleCoffre> ouvrirCle(const QString& boite, const QString& secret, const QString& sel);

std::optional<QString> scellerListe(const QList<Site>& sites, const CleCoffre& cle);
std::optional<QString> scellerListe(const QList<Contact>& contacts, const CleCoffre& cle);
std::optional<QList<Site>> ouvrirListeSites(const QString& boite, const CleCoffre& cle);
std::optional<QList<Contact>> ouvrirListeContacts(const QString& boite, const CleCoffre& cle);

// The configuration's lists, the sealed ones opened; nothing when one of them does not open.
std::optional<std::pair<QList<Site>, QList<Contact>>> ouvrirContenuCoffre(const Configuration& config,
                                                                          const CleCoffre& cle);

// Wraps the vault key under the password and under the recovery key (new salts for both).
// False, the configuration untouched, when anything fails (an empty password included).
bool protegerCleCoffre(Configuration& config, const CleCoffre& cle, const QString& motDePasse,
                       const QString& cleRecuperation);

// A new password hash: new salt, PBKDF2, scheme "pbkdf2". False (untouched) when it fails.
bool hacherNouveauMotDePasse(Configuration& config, const QString& motDePasse);

// A new recovery key with its salt and hash. When the configuration holds a wrapped vault key and
// `cle` is that vault key, the recovery side is wrapped again under the new key, so the new key
// really opens the vault. Gives the key to show, or nothing (configuration untouched) on failure.
std::optional<QString> nouvelleRecuperation(Configuration& config, const std::optional<CleCoffre>& cle);
