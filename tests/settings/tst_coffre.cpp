// The vault primitives agree with values computed by an independent implementation (Python's
// hashlib and cryptography, stored here as constants), refuse damaged or foreign boxes, and
// never accept a password or recovery key that does not match.

#include "settings/Coffre.h"
#include "support/EnvironnementTest.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

namespace {
// Computed once with Python 3 (hashlib.pbkdf2_hmac, hashlib.sha256, cryptography's AESGCM).
const QString kSel = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kMotDePasse = QStringLiteral("Mot de passe très sûr");
const QString kPbkdf2Reel = QStringLiteral("7086190e0b19bf910611d97f0cd44d15d748e9f77cb6648e68acfda7af950141");
const QString kPbkdf2Mille = QStringLiteral("512a93fdbb2ca01a98e288e0f2952e5bf66a833cb739abe8315a55679fc1a8f8");
const QString kAncienHachage = QStringLiteral("36236228870a572c2f17180a16bf6e449dd94db9503d302e0109b88550b5225a");
// Vault key = bytes 0..31, sealed under PBKDF2(mot de passe, kSelMdp, 1000) with a nonce of 7s.
const QString kSelMdp = QStringLiteral("00112233445566778899aabbccddeeff");
const QString kCoffreMdp =
    QStringLiteral("BwcHBwcHBwcHBwcHb3HxdriAN6ofFgre+Qb6UtKemSa/Ad89NYqhS2W2pnDIc1mJosUqczQ2wSeB9In+");
// Sites sealed under the vault key, written as another JSON encoder writes them ("\/", name first).
const QString kCoffreSites = QStringLiteral(
    "CQkJCQkJCQkJCQkJ6GMqVebyJobrK3yci9vUoV13/QJ4czLZMc1AA+dD+zSyKUHq/IuLmZ3Y7pAPbJiWixNtVZtCzWxJo9pC5FptdusByOAN"
    "tXpjIH/D2T20VVm+kZlDjgCnhnXXjihzykDQG7xj894vGLgO7P5CISwjUyFmn3VL9Q==");
const QString kCoffreContacts = QStringLiteral(
    "AwMDAwMDAwMDAwMDtTAeuGT/cCz8GXMMrMQwJTZ0hoK/llPcoIdkXGpMzHC3IUyx1/MWhyTOZjRJewsqwuZFnJiScogS3yp4/4reYGXoqIoxs0Xr"
    "POl+bak2KgHuscnlN/wv2CAVSlNeky1JuvSkdmIiD1eam9VZrm0=");
const QString kSelRecuperation = QStringLiteral("fedcba9876543210fedcba9876543210");
const QString kHachageRecuperation = QStringLiteral("682aca20492c1eab129ea0863f78b914ad4d193ebef6fe46ab3cd8ad0b28438a");
const QString kSelCoffreRecup = QStringLiteral("ffeeddccbbaa99887766554433221100");
const QString kCoffreRecup =
    QStringLiteral("BQUFBQUFBQUFBQUF9DWLwEGDEZ3+1QT/FNvpCvvP+ANGxQeyxVelteOwXAUP7jh2uh4i97lHdI58DN6b");

QByteArray octetsDeZeroATrenteEtUn() {
    QByteArray b;
    for (int i = 0; i < 32; ++i)
        b.append(char(i));
    return b;
}

Configuration configurationSignee(const QString& hachage, std::optional<QString> schema) {
    Configuration c;
    c.salt = kSel;
    c.password = hachage;
    c.scheme = std::move(schema);
    return c;
}
} // namespace

class TestCoffre : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { definirIterationsPbkdf2(1000); }

    void hexaEtSha256() {
        QCOMPARE(hexa(QByteArray("\x00\x0f\xff", 3)), QStringLiteral("000fff"));
        QCOMPARE(sha256Hexa(QStringLiteral("abc")),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QCOMPARE(sha256Hexa(QStringLiteral("été")),
                 QStringLiteral("bd010c64132bf5cae8aea89f6762515727dcf68a5dd1de813c87f50a16c4513c"));
    }

    // The one run at the real iteration count, as the program uses it.
    void pbkdf2AuNombreReel() {
        QCOMPARE(kIterationsPbkdf2, 600000u);
        QCOMPARE(pbkdf2Hexa(kMotDePasse, kSel, kIterationsPbkdf2), kPbkdf2Reel);
    }

    void pbkdf2EntreesVides() {
        QCOMPARE(pbkdf2Hexa(kMotDePasse, kSel), kPbkdf2Mille);
        QVERIFY(pbkdf2Hexa(QString(), kSel).isEmpty());
        QVERIFY(pbkdf2Hexa(kMotDePasse, QString()).isEmpty());
        // A "pbkdf2" configuration with an empty salt never accepts any password.
        Configuration sansSel = configurationSignee(kPbkdf2Mille, QStringLiteral("pbkdf2"));
        sansSel.salt.clear();
        QVERIFY(!verifierMotDePasse(kMotDePasse, sansSel));
    }

    void verificationSelonLeSchema_data() {
        QTest::addColumn<QString>("hachage");
        QTest::addColumn<QString>("schema"); // "-" for absent
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("pbkdf2 juste") << kPbkdf2Mille << "pbkdf2" << kMotDePasse << true;
        QTest::newRow("pbkdf2 faux") << kPbkdf2Mille << "pbkdf2"
                                     << "mot de passe très sûr" << false;
        QTest::newRow("pbkdf2 espace en plus") << kPbkdf2Mille << "pbkdf2" << kMotDePasse + " " << false;
        QTest::newRow("ancien juste") << kAncienHachage << "-" << kMotDePasse << true;
        QTest::newRow("ancien schéma inconnu") << kAncienHachage << "sha256" << kMotDePasse << true;
        QTest::newRow("ancien hachage sous pbkdf2") << kAncienHachage << "pbkdf2" << kMotDePasse << false;
        QTest::newRow("pbkdf2 sous l'ancien") << kPbkdf2Mille << "-" << kMotDePasse << false;
        QTest::newRow("pas de hachage") << QString() << "pbkdf2" << kMotDePasse << false;
    }

    void verificationSelonLeSchema() {
        QFETCH(QString, hachage);
        QFETCH(QString, schema);
        QFETCH(QString, saisie);
        QFETCH(bool, accepte);
        const auto c = configurationSignee(hachage, schema == "-" ? std::nullopt : std::optional<QString>(schema));
        QCOMPARE(verifierMotDePasse(saisie, c), accepte);
    }

    void cleDeRecuperation() {
        const QRegularExpression forme(QStringLiteral("^[A-HJ-NP-Z2-9]{4}(-[A-HJ-NP-Z2-9]{4}){4}$"));
        QSet<QString> vues;
        for (int i = 0; i < 200; ++i) {
            const QString cle = nouvelleCleRecuperation();
            QCOMPARE(cle.size(), 24);
            QVERIFY2(forme.match(cle).hasMatch(), qPrintable(cle));
            vues.insert(cle);
        }
        QCOMPARE(vues.size(), 200);
        QCOMPARE(normaliserCle(QStringLiteral(" abcd-efgh jkLM-npqr_stuv ")), QStringLiteral("ABCDEFGHJKLMNPQRSTUV"));
    }

    void verificationDeLaCle_data() {
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("telle quelle") << "ABCD-EFGH-JKLM-NPQR-STUV" << true;
        QTest::newRow("minuscules") << "abcd-efgh-jklm-npqr-stuv" << true;
        QTest::newRow("sans tirets") << "ABCDEFGHJKLMNPQRSTUV" << true;
        QTest::newRow("espaces") << "  ABCD EFGH JKLM NPQR STUV \n" << true;
        QTest::newRow("un symbole changé") << "ABCD-EFGH-JKLM-NPQR-STUW" << false;
        QTest::newRow("vide") << "" << false;
        QTest::newRow("tirets seuls") << "----" << false;
    }

    void verificationDeLaCle() {
        QFETCH(QString, saisie);
        QFETCH(bool, accepte);
        Configuration c;
        c.recovery_salt = kSelRecuperation;
        c.recovery_hash = kHachageRecuperation;
        QCOMPARE(verifierCleRecuperation(saisie, c), accepte);
        c.recovery_hash.clear();
        QVERIFY(!verifierCleRecuperation(saisie, c));
    }

    // Boxes made outside open here: vault key by password and by recovery key, then both lists.
    void boitesFaitesAilleurs() {
        const auto cle = ouvrirCle(kCoffreMdp, kMotDePasse, kSelMdp);
        QVERIFY(cle);
        QCOMPARE(cle->octets(), octetsDeZeroATrenteEtUn());
        const auto parRecuperation =
            ouvrirCle(kCoffreRecup, normaliserCle(QStringLiteral("abcd efgh-jklm npqr-stuv")), kSelCoffreRecup);
        QVERIFY(parRecuperation);
        QVERIFY(*parRecuperation == *cle);
        QVERIFY(!ouvrirCle(kCoffreMdp, QStringLiteral("autre mot de passe"), kSelMdp));
        QVERIFY(!ouvrirCle(kCoffreMdp, kMotDePasse, kSelRecuperation));

        Configuration c;
        c.coffre = kCoffreSites;
        c.coffre_contacts = kCoffreContacts;
        const auto contenu = ouvrirContenuCoffre(c, *cle);
        QVERIFY(contenu);
        QCOMPARE(contenu->first.size(), 2);
        QCOMPARE(contenu->first.at(0), (Site{QStringLiteral("Le Monde"), QStringLiteral("https://www.lemonde.fr")}));
        // A blank name reads as the address.
        QCOMPARE(contenu->first.at(1).name, QStringLiteral("https://exemple.fr/é?q=1"));
        QCOMPARE(contenu->second.size(), 1);
        QCOMPARE(contenu->second.at(0).email, QStringLiteral("anne@exemple.fr"));
        QCOMPARE(contenu->second.at(0).portable, QStringLiteral("0601020304"));
    }

    void boitesRefusees_data() {
        QTest::addColumn<QString>("boite");
        const QByteArray octets = QByteArray::fromBase64(kCoffreMdp.toLatin1());
        QByteArray altere = octets;
        altere[20] = char(altere[20] ^ 1);
        QByteArray etiquette = octets;
        etiquette[octets.size() - 1] = char(etiquette[octets.size() - 1] ^ 0x80);
        QTest::newRow("vide") << QString();
        QTest::newRow("chiffré altéré") << QString::fromLatin1(altere.toBase64());
        QTest::newRow("étiquette altérée") << QString::fromLatin1(etiquette.toBase64());
        QTest::newRow("moins de 28 octets") << QString::fromLatin1(octets.left(27).toBase64());
        QTest::newRow("hors alphabet") << QString(kCoffreMdp).replace(10, 1, QLatin1Char('*'));
        QTest::newRow("hors latin-1") << QString(kCoffreMdp).replace(10, 1, QChar(0x141));
        QTest::newRow("remplissage au milieu") << QString(kCoffreMdp).replace(10, 1, QLatin1Char('='));
        QTest::newRow("fin de ligne") << kCoffreMdp.left(40) + "\n" + kCoffreMdp.mid(40);
        QTest::newRow("sans remplissage") << QString::fromLatin1(octets.left(59).toBase64()).remove(u'=');
        QTest::newRow("base64 url") << QString::fromLatin1(octets.toBase64(QByteArray::Base64UrlEncoding));
    }

    void boitesRefusees() {
        QFETCH(QString, boite);
        QVERIFY(!ouvrirCle(boite, kMotDePasse, kSelMdp));
    }

    // A box whose content is not a 32-byte key opens as data but gives no key.
    void cleDeMauvaiseTaille() {
        const auto derivee = deriverCle(kMotDePasse, kSelMdp);
        QVERIFY(derivee);
        const auto courte = scellerDonnees(QByteArray(31, 'k'), *derivee);
        QVERIFY(courte);
        QVERIFY(ouvrirDonnees(*courte, *derivee));
        QVERIFY(!ouvrirCle(*courte, kMotDePasse, kSelMdp));
    }

    void derivationStable() {
        const auto a = deriverCle(kMotDePasse, kSel);
        const auto b = deriverCle(kMotDePasse, kSel);
        const auto c = deriverCle(kMotDePasse, kSelMdp);
        QVERIFY(a && b && c);
        QVERIFY(*a == *b);
        QVERIFY(!(*a == *c));
        QCOMPARE(hexa(a->octets()), kPbkdf2Mille);
        QVERIFY(!deriverCle(QString(), kSel));
    }

    void scellementsFraisEtAllerRetour() {
        const auto cle = CleCoffre::nouvelle();
        QVERIFY(cle);
        const QList<Site> sites = {{QStringLiteral("Un"), QStringLiteral("https://un.fr")},
                                   {QStringLiteral("Deux « é »"), QStringLiteral("https://deux.fr/?a=b")}};
        const auto a = scellerListe(sites, *cle);
        const auto b = scellerListe(sites, *cle);
        QVERIFY(a && b);
        QVERIFY(*a != *b);
        QCOMPARE(*ouvrirListeSites(*a, *cle), sites);
        QCOMPARE(*ouvrirListeSites(*b, *cle), sites);
        QVERIFY(!ouvrirListeSites(*a, *CleCoffre::nouvelle()));
        // A list of 32 bytes cannot be taken for a vault key wrapped the same way.
        const auto vide = scellerListe(QList<Contact>{}, *cle);
        QVERIFY(vide);
        QCOMPARE(ouvrirListeContacts(*vide, *cle)->size(), 0);
    }

    // The sealed lists are written as Qt's compact writer writes the same arrays, byte for byte,
    // whatever their texts hold.
    void listesCommeLeRedacteurDeQt() {
        const QString surrogats = QStringLiteral("😀 ") + QChar(0xD800) + QChar(0xDFFF);
        const QList<Site> sites{{"", ""},
                                {"Guillemets \" et \\ barre", "https://exemple.fr/?q=\"a\""},
                                {"tab\tligne\n\x01\x7f", "https://météo.exemple.fr/été?x=ü€"},
                                {surrogats, QStringLiteral("https://exemple.fr/") + QChar(0xFFFE)},
                                {"Le Monde", "https://www.lemonde.fr"}};
        const QList<Contact> contacts{{"Nom \"1\"", "Prénom", "0601020304", QString(), "a@exemple.fr"},
                                      {QString(), QString(), QString(), "01", surrogats}};
        for (const auto& liste : {QList<Site>{}, sites})
            QCOMPARE(sitesEnTexteJson(liste), QJsonDocument(sitesVersJson(liste)).toJson(QJsonDocument::Compact));
        for (const auto& liste : {QList<Contact>{}, contacts})
            QCOMPARE(contactsEnTexteJson(liste), QJsonDocument(contactsVersJson(liste)).toJson(QJsonDocument::Compact));
    }

    // An opened list of sites is read straight from its text, as the parsed array would be read:
    // blank names, entries without a text address, other values, keys out of order or repeated;
    // what is not an array gives nothing.
    void lectureDesSitesCommeQt_data() {
        QTest::addColumn<QByteArray>("texte");
        QTest::newRow("liste écrite ici") << sitesEnTexteJson({{"  Un  ", "https://un.fr"}, {" ", "https://deux.fr"}});
        QTest::newRow("vide") << QByteArray("[]");
        QTest::newRow("autres valeurs") << QByteArray(
            "[1,\"x\",null,[],{},{\"name\":2,\"url\":\"https://a.fr\"},{\"name\":\"B\",\"url\":3}]");
        QTest::newRow("autres clés") << QByteArray(
            "[{\"a\":{\"url\":\"x\"},\"name\":\"A\",\"url\":\"https://a.fr\",\"z\":[]}]");
        QTest::newRow("clés dans le désordre") << QByteArray("[{\"url\":\"https://a.fr\",\"name\":\"A\"}]");
        QTest::newRow("clé répétée") << QByteArray(
            "[{\"name\":\"A\",\"url\":\"https://a.fr\",\"url\":\"https://b.fr\"}]");
        QTest::newRow("objet") << QByteArray("{\"name\":\"A\",\"url\":\"https://a.fr\"}");
    }
    void lectureDesSitesCommeQt() {
        QFETCH(QByteArray, texte);
        QJsonParseError erreur{};
        const QJsonDocument document = QJsonDocument::fromJson(texte, &erreur);
        const bool tableau = erreur.error == QJsonParseError::NoError && document.isArray();
        const auto sites = sitesDepuisTexteJson(texte);
        QCOMPARE(bool(sites), tableau);
        if (tableau)
            QCOMPARE(*sites, sitesDepuisJson(document.array()));
    }

    void contenuDuCoffre() {
        const auto cle = CleCoffre::depuisOctets(octetsDeZeroATrenteEtUn());
        Configuration c;
        c.sites = {{QStringLiteral("Clair"), QStringLiteral("https://clair.fr")}};
        c.coffre_contacts = kCoffreContacts;
        auto contenu = ouvrirContenuCoffre(c, *cle);
        QVERIFY(contenu);
        QCOMPARE(contenu->first, c.sites);
        QCOMPARE(contenu->second.size(), 1);
        // A damaged contacts box refuses the whole content, even though the sites would open.
        c.coffre = kCoffreSites;
        c.coffre_contacts = kCoffreContacts.left(kCoffreContacts.size() - 8) + QStringLiteral("AAAAAAA=");
        QVERIFY(!ouvrirContenuCoffre(c, *cle));
    }

    void protectionDeLaCle() {
        const auto cle = CleCoffre::nouvelle();
        Configuration c;
        c.coffre_mdp = QStringLiteral("avant");
        QVERIFY(!protegerCleCoffre(c, *cle, QString(), QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV")));
        QCOMPARE(c.coffre_mdp, QStringLiteral("avant"));
        QVERIFY(c.coffre_sel_mdp.isEmpty() && c.coffre_recup.isEmpty());

        const QString recuperation = nouvelleCleRecuperation();
        QVERIFY(protegerCleCoffre(c, *cle, kMotDePasse, recuperation));
        QCOMPARE(c.coffre_sel_mdp.size(), 32);
        QCOMPARE(c.coffre_mdp.size(), 80);
        QVERIFY(*ouvrirCle(c.coffre_mdp, kMotDePasse, c.coffre_sel_mdp) == *cle);
        QVERIFY(*ouvrirCle(c.coffre_recup, normaliserCle(recuperation.toLower()), c.coffre_sel_recup) == *cle);
    }

    // A new recovery key for a configuration with a wrapped vault key re-wraps its recovery side.
    void nouvelleRecuperationRescelle() {
        const auto cle = CleCoffre::nouvelle();
        Configuration c;
        QVERIFY(protegerCleCoffre(c, *cle, kMotDePasse, nouvelleCleRecuperation()));
        const Configuration avant = c;
        QVERIFY(!nouvelleRecuperation(c, std::nullopt));
        QCOMPARE(c, avant);
        const auto recuperation = nouvelleRecuperation(c, cle);
        QVERIFY(recuperation);
        QVERIFY(verifierCleRecuperation(*recuperation, c));
        QVERIFY(*ouvrirCle(c.coffre_recup, normaliserCle(*recuperation), c.coffre_sel_recup) == *cle);
        QCOMPARE(c.coffre_mdp, avant.coffre_mdp);
    }

    void selsEtAleatoire() {
        const QString sel = nouveauSel();
        QCOMPARE(sel.size(), 32);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(sel).hasMatch());
        QVERIFY(sel != nouveauSel());
        QCOMPARE(octetsAleatoires(0)->size(), 0);
        QVERIFY(!octetsAleatoires(-1));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestCoffre)
#include "tst_coffre.moc"
