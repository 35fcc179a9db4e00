// The update notice is read only when its Ed25519 signature holds over every byte before the
// signature line and every field keeps its rule; versions compare digit runs by value.
#include "OutilsMiseAJour.h"
#include "support/EnvironnementTest.h"
#include "updater/AnnonceMiseAJour.h"

namespace {
const QString kPrefixe = QStringLiteral("https://maj.exemple.fr/telechargement/");
const QString kEntete = QStringLiteral("corvelune-mise-a-jour 2");
// 64 lowercase hexadecimal digits, the only form the field rule accepts.
const QString kEmpreinte = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// The four required fields come first and the notes last: `valeursLues` takes the first four lines
// to get a notice without notes.
QStringList champsValides() {
    return {QStringLiteral("version 1.4.2"),
            QStringLiteral("adresse ") + kPrefixe + QStringLiteral("corvelune-1.4.2.zip"),
            QStringLiteral("sha256 ") + kEmpreinte,
            QStringLiteral("taille 52428800"),
            QStringLiteral("nouveaute Lecture plus rapide"),
            QStringLiteral("nouveaute Nouvelle radio")};
}
} // namespace

class TestAnnonceMiseAJour : public QObject {
    Q_OBJECT

    CleTest m_cle;

    // Hides the free function `lire` that reads files, and fixes the key, first line and download
    // prefix so that a test varies only the text.
    std::optional<AnnonceMiseAJour> lire(const QString& texte) {
        return lireAnnonce(texte, m_cle.publiqueBase64(), kEntete, kPrefixe);
    }

private slots:
    // Published vectors with messages of 0, 1 and 2 bytes. They check the verifier without
    // CleTest, so an error common to signing and verifying could not go unseen.
    void vecteursRfc8032_data() {
        QTest::addColumn<QByteArray>("cle");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("signature");
        QTest::newRow("test 1")
            << QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a") << QByteArray()
            << QByteArray::fromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
                                   "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
        QTest::newRow("test 2") << QByteArray::fromHex(
                                       "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c")
                                << QByteArray::fromHex("72")
                                << QByteArray::fromHex(
                                       "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
                                       "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
        QTest::newRow("test 3") << QByteArray::fromHex(
                                       "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025")
                                << QByteArray::fromHex("af82")
                                << QByteArray::fromHex(
                                       "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac"
                                       "18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a");
    }
    void vecteursRfc8032() {
        QFETCH(QByteArray, cle);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, signature);
        QVERIFY(verifierEd25519(cle, message, signature));
        // One byte more must break the signature; in the first row this turns the empty message
        // into "x".
        QByteArray autre = message + 'x';
        QVERIFY(!verifierEd25519(cle, autre, signature));
        // A key one byte short of 32, then a signature one byte short of 64, must be refused.
        QVERIFY(!verifierEd25519(cle.left(31), message, signature));
        QVERIFY(!verifierEd25519(cle, message, signature.left(63)));
    }

    void annonceValide() {
        const auto annonce = lire(annonceSignee(m_cle, champsValides()));
        QVERIFY(annonce);
        QCOMPARE(annonce->version, QStringLiteral("1.4.2"));
        QCOMPARE(annonce->adresse, kPrefixe + QStringLiteral("corvelune-1.4.2.zip"));
        QCOMPARE(annonce->sha256, kEmpreinte);
        QCOMPARE(annonce->taille, qint64(52428800));
        QCOMPARE(annonce->nouveautes, (QStringList{"Lecture plus rapide", "Nouvelle radio"}));
        // Another key, another expected first line or another download place: refused.
        CleTest autre;
        QVERIFY(!lireAnnonce(annonceSignee(m_cle, champsValides()), autre.publiqueBase64(), kEntete, kPrefixe));
        QVERIFY(!lireAnnonce(annonceSignee(m_cle, champsValides()), m_cle.publiqueBase64(),
                             QStringLiteral("corvelune-mise-a-jour 1"), kPrefixe));
        // Every address starts with an empty string, so an empty prefix has to be refused outright
        // or it would accept any download place.
        QVERIFY(!lireAnnonce(annonceSignee(m_cle, champsValides()), m_cle.publiqueBase64(), kEntete, QString()));
    }

    // Each byte of the signed part and each character of the signature, changed, is refused.
    void chaqueOctetChangeRefuse() {
        const QByteArray texte = annonceSignee(m_cle, champsValides()).toUtf8();
        // The + 1 keeps the newline before "signature " inside the signed part, so that byte is
        // changed by the loop too.
        const qsizetype finSigne = texte.lastIndexOf("\nsignature ") + 1;
        for (qsizetype i = 0; i < finSigne; ++i) {
            QByteArray change = texte;
            // Flipping the lowest bit always gives a different byte, and the text is plain ASCII
            // here, so the change survives the conversion from UTF-8 intact.
            change[i] = char(change[i] ^ 0x01);
            QVERIFY2(!lire(QString::fromUtf8(change)), qPrintable(QStringLiteral("byte %1").arg(i)));
        }
        const qsizetype debutSignature = finSigne + qsizetype(strlen("signature "));
        // 64 signature bytes make 88 base64 characters, the last two being "=".
        for (qsizetype i = debutSignature; i < debutSignature + 88; ++i) {
            QByteArray change = texte;
            // The last character before the padding carries only two useful bits. If it is "A",
            // changing it to "B" touches just the four spare bits and a lenient decoder would
            // return the same signature; the strict decoding is what refuses it.
            change[i] = change[i] == 'A' ? 'B' : 'A';
            QVERIFY2(!lire(QString::fromUtf8(change)), qPrintable(QStringLiteral("signature character %1").arg(i)));
        }
        // An empty line added or removed changes the signed bytes too.
        QByteArray ajoute = texte;
        ajoute.insert(texte.indexOf('\n') + 1, "\n");
        QVERIFY(!lire(QString::fromUtf8(ajoute)));
        // The untouched text still passes, so the refusals above come from the changes alone.
        QVERIFY(lire(QString::fromUtf8(texte)));
    }

    void formesDuTexte_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("lu");
        // `m_cle` is made once for the whole test object, so a notice signed while the rows are
        // built still verifies when the test runs.
        const QString bonne = annonceSignee(m_cle, champsValides());
        const QString signee = bonne.left(bonne.lastIndexOf(QStringLiteral("signature ")));
        // 10 is the length of "signature "; the trim removes the final newline, leaving the base64
        // text alone.
        const QString signature = bonne.mid(signee.size() + 10).trimmed();
        QTest::newRow("telle quelle") << bonne << true;
        // Blanks after the signature are tolerated, whereas any further text, as two rows below,
        // is refused.
        QTest::newRow("espaces et sauts après la signature") << bonne + QStringLiteral("  \n\n ") << true;
        QTest::newRow("sans saut final") << signee + QStringLiteral("signature ") + signature << true;
        QTest::newRow("ligne après la signature") << bonne + QStringLiteral("autre ligne\n") << false;
        // Removes the "==" and leaves 86 characters: the padding is required even though the bytes
        // could be worked out without it.
        QTest::newRow("sans padding") << signee + QStringLiteral("signature ") + signature.chopped(2) +
                                             QLatin1Char('\n')
                                      << false;
        QTest::newRow("sans ligne de signature") << signee << false;
        QTest::newRow("signature vide") << signee + QStringLiteral("signature \n") << false;
        QString crlf = bonne;
        // Each signed line gains a carriage return, so the bytes are no longer those that were
        // signed.
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QTest::newRow("fins de ligne CRLF") << crlf << false;
        QTest::newRow("vide") << QString() << false;
    }
    void formesDuTexte() {
        QFETCH(QString, texte);
        QFETCH(bool, lu);
        QCOMPARE(lire(texte).has_value(), lu);
    }

    // An earlier "signature " line lies in the signed text and is an ignored field line.
    void derniereLigneSignatureCompte() {
        QStringList champs = champsValides();
        champs.insert(1, QStringLiteral("signature pas-la-vraie"));
        // A reader that cut the text at the first "signature " line would check only the start of
        // the notice, against a value that is no signature.
        QVERIFY(lire(annonceSignee(m_cle, champs)));
    }

    void cleMalFormee_data() {
        QTest::addColumn<QString>("cle");
        const QString bonne = m_cle.publiqueBase64();
        // The 44 characters of a 32-byte key end in a single "=", which is dropped here.
        QTest::newRow("sans padding") << bonne.chopped(1);
        QTest::newRow("vide") << QString();
        // Well-formed base64 in this row and the next: the refusal comes from the decoded length,
        // which must be exactly 32.
        QTest::newRow("31 octets") << QString::fromLatin1(QByteArray(31, 'k').toBase64());
        QTest::newRow("33 octets") << QString::fromLatin1(QByteArray(33, 'k').toBase64());
        QTest::newRow("hors alphabet") << QStringLiteral("!") + bonne.mid(1);
        // Unlike the blanks after a signature, blanks around the key are not trimmed.
        QTest::newRow("espaces autour") << QStringLiteral(" ") + bonne;
    }
    void cleMalFormee() {
        QFETCH(QString, cle);
        // The notice itself is properly signed, so only the key can cause the refusal.
        QVERIFY(!lireAnnonce(annonceSignee(m_cle, champsValides()), cle, kEntete, kPrefixe));
    }

    // Every field rule, on notices with a valid signature.
    void champs_data() {
        QTest::addColumn<QStringList>("remplacer"); // lines appended (the last of a key counts) or "-key" to drop it
        QTest::addColumn<bool>("lu");
        QTest::newRow("taille 0") << QStringList{"taille 0"} << false;
        QTest::newRow("taille -5") << QStringList{"taille -5"} << false;
        QTest::newRow("taille avec espace") << QStringList{"taille 52 428 800"} << false;
        QTest::newRow("taille en exposant") << QStringList{"taille 5e7"} << false;
        // One leading plus is accepted and read as 12, but it needs digits after it, as the next
        // row shows.
        QTest::newRow("taille +12") << QStringList{"taille +12"} << true;
        QTest::newRow("taille plus seul") << QStringList{"taille +"} << false;
        // One above the largest signed 64-bit value: it must be refused and not wrap to a negative
        // size. The next row is the largest size accepted.
        QTest::newRow("taille dépassant 64 bits") << QStringList{"taille 9223372036854775808"} << false;
        QTest::newRow("taille maximale") << QStringList{"taille 9223372036854775807"} << true;
        QTest::newRow("empreinte majuscule") << QStringList{"sha256 " + kEmpreinte.toUpper()} << false;
        QTest::newRow("empreinte 63") << QStringList{"sha256 " + kEmpreinte.chopped(1)} << false;
        QTest::newRow("empreinte 65") << QStringList{"sha256 " + kEmpreinte + "0"} << false;
        QTest::newRow("adresse http") << QStringList{"adresse http://maj.exemple.fr/telechargement/a.zip"} << false;
        QTest::newRow("autre hôte") << QStringList{"adresse https://ailleurs.fr/telechargement/a.zip"} << false;
        // The prefix is compared with case, although a URL's scheme and host do not depend on it.
        QTest::newRow("préfixe en majuscules")
            << QStringList{"adresse HTTPS://maj.exemple.fr/telechargement/a.zip"} << false;
        // A version is runs of digits joined by single dots, so an empty run is refused at the
        // start, in the middle and at the end. A single run such as "7" is enough.
        QTest::newRow("version 1..2") << QStringList{"version 1..2"} << false;
        QTest::newRow("version .1") << QStringList{"version .1"} << false;
        QTest::newRow("version 1.") << QStringList{"version 1."} << false;
        QTest::newRow("version bêta") << QStringList{"version 1.2b"} << false;
        // These characters are digits in Unicode, but only 0 to 9 count.
        QTest::newRow("version chiffres arabes") << QStringList{"version ١.٢"} << false;
        QTest::newRow("version 7") << QStringList{"version 7"} << true;
        QTest::newRow("sans version") << QStringList{"-version"} << false;
        QTest::newRow("sans adresse") << QStringList{"-adresse"} << false;
        QTest::newRow("sans empreinte") << QStringList{"-sha256"} << false;
        QTest::newRow("sans taille") << QStringList{"-taille"} << false;
        // With no space there is no key to separate from a value, and the whole notice is refused;
        // a well-formed line with an unknown key is merely ignored.
        QTest::newRow("ligne sans espace") << QStringList{"commentaire"} << false;
        QTest::newRow("clé inconnue") << QStringList{"canal stable"} << true;
        // The key is what precedes the first space, here nothing, so the line is ignored like an
        // unknown key.
        QTest::newRow("ligne commençant par une espace") << QStringList{" version 2.0"} << true;
        QTest::newRow("lignes vides") << QStringList{"", "", ""} << true;
        QTest::newRow("ligne d'espaces") << QStringList{"   "} << true; // empty key, ignored
    }
    void champs() {
        QFETCH(QStringList, remplacer);
        QFETCH(bool, lu);
        QStringList lignes = champsValides();
        for (const QString& ligne : remplacer) {
            if (ligne.startsWith(QLatin1Char('-'))) {
                // The added space limits the removal to lines with exactly this key, not a longer
                // one that starts the same way.
                const QString cle = ligne.mid(1) + QLatin1Char(' ');
                lignes.erase(
                    std::remove_if(lignes.begin(), lignes.end(), [&](const QString& l) { return l.startsWith(cle); }),
                    lignes.end());
            } else {
                // Appending is enough to replace a value, because the last line of a key wins over
                // the valid one before it.
                lignes << ligne;
            }
        }
        // Signed after the edits, so the signature holds and the verdict comes from the field
        // rules.
        const auto annonce = lire(annonceSignee(m_cle, lignes));
        QCOMPARE(annonce.has_value(), lu);
    }

    void valeursLues() {
        QStringList lignes = champsValides();
        lignes << QStringLiteral("version 2.0") << QStringLiteral("taille +12") << QStringLiteral("nouveaute ")
               << QStringLiteral("nouveaute  deux  espaces ") << QStringLiteral(" version 9.9");
        const auto annonce = lire(annonceSignee(m_cle, lignes));
        QVERIFY(annonce);
        QCOMPARE(annonce->version, QStringLiteral("2.0")); // the last line counts; " version" is another key
        QCOMPARE(annonce->taille, qint64(12));
        // Notes add up in order instead of replacing each other. Only the first space separates
        // key from value and nothing is trimmed: "nouveaute " gives an empty note, and two spaces
        // after the key leave one in the note.
        QCOMPARE(annonce->nouveautes, (QStringList{"Lecture plus rapide", "Nouvelle radio", "", " deux  espaces "}));
        // Drops both notes, which are optional: the notice is still read, with an empty list.
        const auto sansNotes = lire(annonceSignee(m_cle, champsValides().mid(0, 4)));
        QVERIFY(sansNotes);
        QVERIFY(sansNotes->nouveautes.isEmpty());
    }

    void estPlusRecente_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("plusRecente");
        QTest::newRow("égales") << "1.2"
                                << "1.2" << false;
        // Runs compare as numbers, 10 against 9; a comparison as text would put "1.10" before
        // "1.9".
        QTest::newRow("1.10 > 1.9") << "1.10"
                                    << "1.9" << true;
        QTest::newRow("1.9 < 1.10") << "1.9"
                                    << "1.10" << false;
        QTest::newRow("2.0 > 1.99") << "2.0"
                                    << "1.99" << true;
        // When all the common runs are equal, the version with more runs is the newer one.
        QTest::newRow("1.2.1 > 1.2") << "1.2.1"
                                     << "1.2" << true;
        QTest::newRow("1.2 < 1.2.1") << "1.2"
                                     << "1.2.1" << false;
        QTest::newRow("tout > 0.0") << "0.1"
                                    << "0.0" << true;
        // 02 and 2 have the same value, so neither version is newer.
        QTest::newRow("zéros devant") << "1.02"
                                      << "1.2" << false;
        // These runs do not fit in 64 bits and differ only in the last digit; converting them to
        // an integer would lose the difference.
        QTest::newRow("au-delà de 64 bits") << "1.99999999999999999999999"
                                            << "1.99999999999999999999998" << true;
        // The longer run is worth 3, less than 4: leading zeros must be discounted before lengths
        // say anything about size.
        QTest::newRow("longs zéros devant") << "1.00000000000000000000000003"
                                            << "1.4" << false;
        // An empty version counts as older than a real one, and the next row checks the opposite
        // order.
        QTest::newRow("vide") << ""
                              << "1.0" << false;
        QTest::newRow("contre vide") << "1.0"
                                     << "" << true;
    }
    void estPlusRecente() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, plusRecente);
        // The :: is needed because this slot has the same name as the function under test and
        // hides it.
        QCOMPARE(::estPlusRecente(a, b), plusRecente);
    }

    void base64Strict_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("accepte");
        // "YWJj" encodes "abc" and "YWI=" encodes "ab".
        QTest::newRow("complet") << "YWJj" << true;
        QTest::newRow("padding") << "YWI=" << true;
        QTest::newRow("padding manquant") << "YWI" << false;
        // "J" leaves its two spare bits at 01 where "I" leaves 00. A lenient decoder reads "ab"
        // from both, so refusing this one keeps a single spelling for each value.
        QTest::newRow("bits de trop") << "YWJ=" << false;
        QTest::newRow("url-safe") << "-_-_" << false;
        QTest::newRow("espace") << "YW Jj" << false;
        // Nothing is trimmed by the decoder itself; a caller that tolerates blanks has to remove
        // them first.
        QTest::newRow("saut") << "YWJj\n" << false;
        QTest::newRow("padding au milieu") << "YQ==YWJj" << false;
        QTest::newRow("non latin") << "YWJé" << false;
        // Refused, not decoded to zero bytes, so a missing value cannot pass for a decoded one.
        QTest::newRow("vide") << "" << false;
    }
    void base64Strict() {
        QFETCH(QString, texte);
        QFETCH(bool, accepte);
        QCOMPARE(decoderBase64Strict(texte).has_value(), accepte);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestAnnonceMiseAJour)
#include "tst_annonceMiseAJour.moc"
