// Speed of the address book on generated French names (accents, compound names): sorting
// 10 000 contacts and merging a 5 000-card import into them (targets under 50 ms each), reading
// a 2 MB, 5 000-card phone export (under 100 ms) and a 60 MB, 2 000-card export with folded
// base64 photos (under 1.5 s, peak memory under 5 times the file). Prints its figures.
#include "MesuresBench.h"
#include "contacts/LecteurVCard.h"
#include "contacts/RegleContact.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <sys/resource.h>

#include <cstdio>

namespace {
// genere indexes this table and the next with a literal 14, so a change in their lengths must be
// made there too.
const char* const kNoms[] = {"Dupont",  "Lefèvre", "Évrard", "Martin-Gautier", "Bénard",  "Çelik",      "Durand",
                             "Le Goff", "Àlvarez", "Müller", "Ødegaard",       "Roussel", "D'Alembert", "Hébert"};
const char* const kPrenoms[] = {"Marie",  "Élise",  "Jean-Loup", "Anaïs",  "Zoé",      "Noël", "Gaëlle",
                                "Jérôme", "Hélène", "Loïc",      "Maëlys", "François", "Inès", "Anne-Sophie"};

Contact genere(int i) {
    return Contact{QString::fromUtf8(kNoms[i % 14]) + QString::number(i / 196),
                   QString::fromUtf8(kPrenoms[(i / 14) % 14]),
                   QStringLiteral("06 12 34 %1").arg(i % 10000, 4, 10, QLatin1Char('0')), QString(),
                   QStringLiteral("contact%1@exemple.fr").arg(i)};
}

// `photo` must already be folded and end with a line break, as photoPliee leaves it, so that
// END:VCARD starts its own line.
QString carte(const Contact& c, const QString& photo) {
    QString texte = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:%1;%2;;;\r\nFN:%2 %1\r\nTEL;TYPE=CELL:%3\r\n"
                                   "EMAIL;TYPE=INTERNET:%4\r\n")
                        .arg(c.nom, c.prenom, c.portable, c.email);
    if (!photo.isEmpty())
        texte += QStringLiteral("PHOTO;ENCODING=b;TYPE=JPEG:") + photo;
    return texte + QStringLiteral("END:VCARD\r\n");
}

// A base64 photo of `octets` bytes, folded at 74 characters as exports write it.
QString photoPliee(int octets) {
    QByteArray brut(octets, Qt::Uninitialized);
    // fillRange counts 32-bit words, so `octets` must be a multiple of 4 for the whole buffer to
    // be filled; 22 000 bytes are 5 500 words.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(brut.data()), octets / 4);
    const QByteArray base64 = brut.toBase64();
    QString pliee;
    for (qsizetype i = 0; i < base64.size(); i += 74)
        pliee += QString::fromLatin1(base64.mid(i, 74)) + QStringLiteral("\r\n ");
    // Each piece is followed by a line break and the space that marks a continuation line. The
    // last space has nothing to continue and is removed, but its line break stays.
    pliee.chop(1);
    return pliee;
}

// This peak never goes down during the life of the process, so the difference between two calls
// shows only growth beyond the earlier peak.
long crete() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB
}

// `tenu` is decided by the caller, since the limits differ; a miss is shown in the table and also
// counted for the exit status.
void chiffre(const char* quoi, double valeur, const char* unite, bool tenu) {
    std::printf("%-44s %9.1f %s  %s\n", quoi, valeur, unite, tenu ? "ok" : "TOO SLOW");
    objectif(tenu, quoi);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QList<Contact> carnet;
    // 7919 shares no factor with 10 000, so the contacts 0 to 9999 each come once, in scattered
    // order: 0, 7919, 5838… The sort thus gets unordered input without duplicates.
    for (int i = 0; i < 10000; ++i)
        carnet << genere((i * 7919) % 10000);
    QElapsedTimer chrono;
    chrono.start();
    const QList<Contact> trie = trierContacts(carnet);
    const double msTri = double(chrono.nsecsElapsed()) / 1e6;
    chiffre("sort 10 000 contacts", msTri, "ms", msTri < 50);

    QList<Contact> importes;
    // Gives contacts 7500 to 12499: the first 2 500 are already in the address book and the other
    // 2 500 are new, the count checked at the end.
    for (int i = 5000; i < 10000; ++i)
        importes << genere(i + 2500);
    chrono.restart();
    const QList<Contact> nouveaux = contactsNouveaux(trie, importes);
    const double msFusion = double(chrono.nsecsElapsed()) / 1e6;
    chiffre("merge 5 000 cards into 10 000 contacts", msFusion, "ms", msFusion < 50);

    QString telephone;
    for (int i = 0; i < 5000; ++i)
        telephone += carte(genere(i), QString());
    // Note lines of 77 characters after the last card bring the text to 2 million characters
    // without adding cards.
    while (telephone.size() < 2'000'000)
        telephone += QStringLiteral("NOTE:") + QString(70, QLatin1Char('x')) + QStringLiteral("\r\n");
    const QByteArray octetsTelephone = telephone.toUtf8();
    chrono.restart();
    // The time covers both steps, turning the bytes into text and reading the cards from it.
    const QList<Contact> lus = lireVCard(LecteurVCard::texteFichierVCard(octetsTelephone));
    const double msTelephone = double(chrono.nsecsElapsed()) / 1e6;
    std::printf("phone export: %.1f MB, %lld cards read\n", double(octetsTelephone.size()) / 1e6,
                qlonglong(lus.size()));
    chiffre("read a 2 MB, 5 000-card export", msTelephone, "ms", msTelephone < 100);

    QByteArray octetsPhotos;
    {
        // One photo serves all the cards: 22 000 bytes become 29 336 base64 characters, about 30.5
        // KB once folded, so 2 000 cards make some 61 MB.
        const QString photo = photoPliee(22000);
        QString texte;
        for (int i = 0; i < 2000; ++i)
            texte += carte(genere(i), photo);
        octetsPhotos = texte.toUtf8();
    }
    const long avant = crete();
    chrono.restart();
    const QList<Contact> avecPhotos = lireVCard(LecteurVCard::texteFichierVCard(octetsPhotos));
    const double msPhotos = double(chrono.nsecsElapsed()) / 1e6;
    const double megaOctets = double(octetsPhotos.size()) / 1e6;
    // The bytes themselves are held by the caller; the reading's own peak is what grows.
    const double croissance = double(crete() - avant) * 1024.0 / double(octetsPhotos.size());
    std::printf("photo export: %.1f MB, %lld cards read\n", megaOctets, qlonglong(avecPhotos.size()));
    chiffre("read a 60 MB, 2 000-card export with photos", msPhotos, "ms", msPhotos < 1500);
    // Adding 1 counts the file's own bytes, already in memory before the reading: growth of 2.5
    // times the file is reported as 3.5.
    chiffre("peak memory while reading, times the file", croissance + 1.0, "x", croissance + 1.0 < 5);
    objectif(nouveaux.size() == 2500, "2 500 new contacts merged");
    return issueBench();
}
