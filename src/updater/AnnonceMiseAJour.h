#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// A newer version as the maker's server announces it, once its signature and every field
// have been checked: what the check compares and what the installation downloads.
struct AnnonceMiseAJour {
    QString version;
    QString adresse;
    QString sha256; // 64 lower-case hexadecimal digits
    qint64 taille = 0;
    QStringList nouveautes;

    bool operator==(const AnnonceMiseAJour&) const = default;
};
Q_DECLARE_METATYPE(AnnonceMiseAJour)

// The first line of every notice: the format and its version.
inline constexpr char kEnteteAnnonce[] = "corvelune-mise-a-jour 2";

// Reads a notice: its signature line verified with `cleBase64` (an Ed25519 public key, standard
// Base64 of its 32 bytes), then its fields. Nothing at the first failure; never throws, logs nothing.
//
//     const auto annonce = lireAnnonce(corps, cle, QString::fromUtf8(kEnteteAnnonce), prefixe);
std::optional<AnnonceMiseAJour> lireAnnonce(const QString& texte, const QString& cleBase64, const QString& entete,
                                            const QString& prefixeTelechargement);

// The fields of the signed part (everything before the signature line, its last line feed
// included), read once the signature holds. Kept apart so that it can be fuzzed.
std::optional<AnnonceMiseAJour> lireChampsAnnonce(const QString& message, const QString& entete,
                                                  const QString& prefixeTelechargement);

// True when version `a` comes after `b`: runs of digits compare by value (of any length),
// everything else character by character.
bool estPlusRecente(const QString& a, const QString& b);

// Standard Base64 with its padding, nothing else: nothing for any other text (Qt alone accepts
// missing padding).
std::optional<QByteArray> decoderBase64Strict(const QString& texte);

// An Ed25519 signature check of `message` with a 32-byte raw public key.
bool verifierEd25519(const QByteArray& clePublique, const QByteArray& message, const QByteArray& signature);
