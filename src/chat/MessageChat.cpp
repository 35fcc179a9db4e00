/*
 * Turns the server's message objects into MessageChat values and words them for the list and for
 * speech. Both factory methods go through `decoder`, which cleans the texts once, so the wording
 * methods use the fields as they stand. texteLigne puts the text on one line and adds the date,
 * while texteParle keeps the line breaks and leaves the date out.
 */
#include "chat/MessageChat.h"

#include "app/Langue.h"
#include "app/Traduction.h"
#include "chat/DatesChat.h"
#include "chat/ServeurChat.h"
#include "chat/TexteServeur.h"
#include "platform/Horloge.h"

#include <algorithm>

namespace {
std::optional<MessageChat> decoder(const QJsonObject& objet, QLatin1String champAuteur, bool salon) {
    // The identifier goes back to the server as received: never cleaned or cut.
    const auto id = TexteServeur::identifiant(objet.value(QLatin1String("id")));
    const QJsonValue texte = objet.value(QLatin1String("texte"));
    // A message without its two essential members is dropped; the other members fall back on a
    // default.
    if (!id || !texte.isString())
        return std::nullopt;
    MessageChat message;
    message.id = *id;
    message.texte = TexteServeur::nettoyer(texte.toString(), TexteServeur::kMessage);
    message.pseudo = TexteServeur::nettoyer(objet.value(champAuteur).toString(), TexteServeur::kPseudo);
    const auto date = ServeurChat::dateServeur(objet.value(QLatin1String("date")));
    // A missing or unreadable date becomes the current time, so the row still has a date to show.
    message.date = date ? *date : Horloge::courante().maintenant().toUTC();
    message.moi = objet.value(QLatin1String("moi")).toBool(false);
    message.annonce = salon && objet.value(QLatin1String("annonce")).toBool(false);
    return message;
}

bool estSaut(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0a && u <= 0x0d) || u == 0x85 || u == 0x2028 || u == 0x2029;
}
} // namespace

std::optional<MessageChat> MessageChat::depuisSalon(const QJsonObject& objet) {
    return decoder(objet, QLatin1String("pseudo"), true);
}

std::optional<MessageChat> MessageChat::depuisPrive(const QJsonObject& objet) {
    return decoder(objet, QLatin1String("de"), false);
}

QString MessageChat::texteUneLigne() const {
    const qsizetype taille = texte.size();
    const QChar* source = texte.constData();
    qsizetype premier = 0;
    while (premier < taille && !estSaut(source[premier]))
        ++premier;
    // The usual text has no break and is returned as it is, with no new allocation.
    if (premier == taille)
        return texte;
    // Never longer than the text: each space joining two pieces stands for a break.
    QString ligne(taille, Qt::Uninitialized);
    QChar* cible = ligne.data();
    qsizetype longueur = 0;
    qsizetype debut = 0;
    // Running up to `taille` itself flushes the last piece. "ab\r\ncd" has breaks at 2 and 3: "ab"
    // is copied at i = 2, nothing at 3, and " cd" at 6, which gives "ab cd".
    for (qsizetype i = premier; i <= taille; ++i) {
        if (i < taille && !estSaut(source[i]))
            continue;
        if (i > debut) {
            if (longueur > 0)
                cible[longueur++] = QLatin1Char(' ');
            std::copy(source + debut, source + i, cible + longueur);
            longueur += i - debut;
        }
        debut = i + 1;
    }
    ligne.truncate(longueur);
    return ligne;
}

QString MessageChat::texteLigne() const {
    return texteLigne(Horloge::courante().maintenant());
}

QString MessageChat::texteLigne(const QDateTime& maintenant) const {
    const QString date = texteDateMessage(this->date, maintenant);
    const QString ligne = texteUneLigne();
    // Tested before `moi`, so a moderator's own announcement still reads as an announcement.
    if (annonce)
        return traduire("Annonce de corvelune : %@. %@", {ligne, date});
    if (moi)
        return traduire("Vous : %@. %@", {ligne, date});
    return traduire("%@ : %@. %@", {pseudo, ligne, date});
}

QString MessageChat::texteParle() const {
    if (annonce)
        return traduire("Annonce de corvelune : %@", {texte});
    return traduire("%@ : %@", {pseudo, texte});
}

QString nomSalon(const QString& code) {
    if (const auto langue = langueDepuisCode(code))
        return traduire("Salon %@", {nomLangue(*langue)});
    return traduire("Salon %@", {TexteServeur::nettoyer(code, TexteServeur::kPseudo)});
}
