// Every text the code shows has its English, Spanish, German and Italian translation (one per
// language, whatever table file holds it), and every French text naming a macOS key, place or
// program has its Linux wording; the key extractor reads the code the way the compiler does.
#include "support/EnvironnementTest.h"
#include "support/ExtracteurCles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
// One language's table: every resources/traductions/<code>/*.json merged. A file that is not a
// JSON object is reported rather than skipped.
QHash<QString, QString> table(const QString& code, QStringList& erreurs) {
    // Keyed by the French text exactly as the code writes it. A missing folder yields an empty
    // table and no error; the callers then see its texts as untranslated.
    QHash<QString, QString> fusion;
    const QDir dossier(QStringLiteral(CORVELUNE_SOURCES "/resources/traductions/") + code);
    // Sorted by name, so the merge order, and with it the file blamed for a conflict, is the same
    // on every machine.
    for (const QString& nom : dossier.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile fichier(dossier.filePath(nom));
        // The error is noted and the loop goes on, so one run lists the problems of all the files.
        if (!fichier.open(QIODevice::ReadOnly)) {
            erreurs << QStringLiteral("%1/%2: unreadable").arg(code, nom);
            continue;
        }
        const QJsonDocument document = QJsonDocument::fromJson(fichier.readAll());
        // fromJson returns a null document on a syntax error, so this test catches broken JSON as
        // well as a top-level array.
        if (!document.isObject()) {
            erreurs << QStringLiteral("%1/%2: not a JSON object").arg(code, nom);
            continue;
        }
        // The files are merged into one table: a French text given two translations in two files
        // would be said one way everywhere, whichever file sorts last.
        const QJsonObject objet = document.object();
        for (auto it = objet.constBegin(); it != objet.constEnd(); ++it) {
            // toString() gives an empty string for a value that is not a string, so a number or a
            // nested object counts as an empty translation.
            const QString traduction = it.value().toString();
            // The same translation repeated in two files is accepted; only a different one is an
            // error. The message reads *deja before the insert below, which may invalidate the
            // iterator.
            const auto deja = fusion.constFind(it.key());
            if (deja != fusion.constEnd() && *deja != traduction)
                erreurs << QStringLiteral("%1/%2: \"%3\" translated as \"%4\" here and \"%5\" before")
                               .arg(code, nom, it.key(), traduction, *deja);
            fusion.insert(it.key(), traduction);
        }
    }
    return fusion;
}

// Words that name a macOS key, place or program: the French text must be reworded for Linux.
const QList<QRegularExpression>& termesMac() {
    // Built once, on the first call: the callers go through this list for every text, and
    // compiling the patterns each time would be wasteful.
    static const QList<QRegularExpression> termes = [] {
        QList<QRegularExpression> liste;
        // Matching is case-sensitive, so "La commande est partie" passes while "Commande-U" is
        // caught. Option counts only next to a hyphen or plus sign, or after "touche", so
        // "Options" passes. The Unicode option makes accented letters part of words: without it,
        // \bMac\b would match the start of "Macédoine".
        for (const char* motif : {
                 "\\bCommande\\b",
                 "⌘",
                 "⌥",
                 "\\bOption\\s*[-+‑]",
                 "[-+‑]\\s*Option\\b",
                 "\\btouche Option\\b",
                 "\\bFinder\\b",
                 "\\bMac\\b",
                 "\\bmacOS\\b",
                 "\\bMacBook\\b",
                 "\\bSafari\\b",
                 "\\bVoiceOver\\b",
                 "\\bDock\\b",
                 "Réglages Système",
                 "Préférences Système",
                 "\\biPhone\\b",
                 "\\biPad\\b",
                 "\\bApp Store\\b",
                 "\\bSpotlight\\b",
                 "\\bSiri\\b",
                 "\\biCloud\\b",
                 "\\bLaunchpad\\b",
                 "\\bTrousseau\\b",
                 "\\bAppleScript\\b",
                 "\\bQuickTime\\b",
             })
            liste << QRegularExpression(QString::fromUtf8(motif), QRegularExpression::UseUnicodePropertiesOption);
        return liste;
    }();
    return termes;
}

// QVERIFY2 cuts long messages: the whole list goes to the log first.
bool aucunProbleme(const QStringList& problemes) {
    // noquote() keeps the quotes and line breaks of the list readable instead of escaped.
    if (!problemes.isEmpty())
        qInfo().noquote() << QStringLiteral("%1 problem(s):\n").arg(problemes.size()) +
                                 problemes.join(QLatin1Char('\n'));
    return problemes.isEmpty();
}

// Gives the place as file:line, where the line is that of the string literal, not of the call
// around it.
QString ou(const ExtracteurCles::Cle& cle) {
    return QStringLiteral("%1:%2").arg(cle.fichier).arg(cle.ligne);
}
} // namespace

// The extractor and the macOS patterns have tests of their own on small samples, because the
// checks on the real sources rest on both: a key the extractor misses would never be reported as
// untranslated.
class TestCouvertureTraductions : public QObject {
    Q_OBJECT

private slots:
    void extracteur_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("cles");
        QTest::newRow("appel simple") << QByteArray("x = traduire(\"Annuler\");") << QStringList{"Annuler"};
        QTest::newRow("avec valeurs") << QByteArray("traduire(\"Ouverture de %@.\", {nom})")
                                      << QStringList{"Ouverture de %@."};
        QTest::newRow("retour à la ligne avant la chaîne")
            << QByteArray("traduire(\n        \"Texte long\")") << QStringList{"Texte long"};
        // The compiler joins adjacent literals into one string, so the key looked up at run time
        // is the joined text.
        QTest::newRow("littéraux accolés")
            << QByteArray("traduire(\"Début, \"\n  \"fin.\")") << QStringList{"Début, fin."};
        // Keys are compared after decoding the escapes, since the program looks up the decoded
        // text and the JSON tables hold it too.
        QTest::newRow("échappements") << QByteArray("traduire(\"Dire \\\"oui\\\" \\\\ non\\nsuite\\t!\")")
                                      << QStringList{"Dire \"oui\" \\ non\nsuite\t!"};
        QTest::newRow("UTF-8 et échappement universel")
            << QByteArray("traduire(\"Déjà \\u2713 – ’\")") << QStringList{"Déjà ✓ – ’"};
        QTest::newRow("TexteTraduit en parenthèses et accolades")
            << QByteArray("TexteTraduit(\"Un\"); TexteTraduit{\"Deux\", {v}};") << QStringList{"Un", "Deux"};
        QTest::newRow("cleTraduction") << QByteArray("const char* k[] = {cleTraduction(\"Radio\"), "
                                                     "cleTraduction(\"Télévision\")};")
                                       << QStringList{"Radio", "Télévision"};
        // The note after ## belongs to the key, so the tables must hold the text with its note.
        QTest::newRow("note du traducteur gardée")
            << QByteArray("traduire(\"Annuler##menu Édition\")") << QStringList{"Annuler##menu Édition"};
        // A commented-out call gives no key, yet a comment between the parenthesis and the literal
        // must not hide a real one.
        QTest::newRow("commentaires ignorés")
            << QByteArray("// traduire(\"Ligne\")\n/* traduire(\"Bloc\") */ traduire(/* note */ \"Vrai\")")
            << QStringList{"Vrai"};
        // Near misses: a declaration, a call on a variable, another function, a longer name ending
        // in traduire, and a bracket instead of a parenthesis.
        QTest::newRow("pas une clé") << QByteArray("QString traduire(const TexteTraduit& t); traduire(cle); "
                                                   "autre(\"x\"); retraduire(\"y\"); traduire[\"z\"];")
                                     << QStringList{};
        // The call inside the raw string is only text, and the quote in the character literal must
        // not open a string, or the real call after it would be swallowed.
        QTest::newRow("chaîne brute et caractère") << QByteArray("auto s = R\"(traduire(\"non\"))\"; char c = '\"'; "
                                                                 "traduire(\"oui\");")
                                                   << QStringList{"oui"};
        // The apostrophe in 1'000 must not be taken for the start of a character literal, which
        // would hide the call that follows.
        QTest::newRow("séparateur de chiffres")
            << QByteArray("int n = 1'000; traduire(\"après\");") << QStringList{"après"};
        QTest::newRow("préfixe u8") << QByteArray("traduire(u8\"préfixé\")") << QStringList{"préfixé"};
        // An unclosed literal ends with its line, and the line break is not part of the key.
        QTest::newRow("chaîne non terminée") << QByteArray("traduire(\"sans fin\n") << QStringList{"sans fin"};
    }
    void extracteur() {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, cles);
        QStringList trouvees;
        for (const auto& cle : ExtracteurCles::extraire(source))
            trouvees << cle.texte;
        // Comparing whole lists also checks the order of the keys and that none is found twice.
        QCOMPARE(trouvees, cles);
    }

    void lignesDesCles() {
        const auto cles =
            ExtracteurCles::extraire("a\n/* b\n c */\ntraduire(\n\"x\"\n \"y\");", QStringLiteral("f.cpp"));
        QCOMPARE(cles.size(), 1);
        QCOMPARE(cles.first().ligne, 5);
        QCOMPARE(cles.first().fichier, QStringLiteral("f.cpp"));
    }

    void toutesLesClesSontTraduites() {
        const QList<ExtracteurCles::Cle> cles = ExtracteurCles::extraireDossier(ExtracteurCles::dossierSources());
        // The shell's own texts are there: the scan really read the sources.
        QVERIFY(cles.size() > 5);
        QStringList problemes;
        for (const QString& code :
             {QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("de"), QStringLiteral("it")}) {
            // Errors met while loading go to the same list, so an unreadable file or a conflicting
            // translation fails this test too.
            const QHash<QString, QString> traductions = table(code, problemes);
            // Starts empty for each language: a text used in ten places is reported once per
            // language, with the first place where it was found.
            QSet<QString> signalees;
            for (const auto& cle : cles) {
                if (traductions.contains(cle.texte) || signalees.contains(cle.texte))
                    continue;
                signalees.insert(cle.texte);
                problemes << QStringLiteral("%1: missing \"%2\" (%3)").arg(code, cle.texte, ou(cle));
            }
            // The loop above only asks whether the key exists. This one goes through the table
            // itself, so it finds blank values even for texts that the code does not use.
            for (auto it = traductions.constBegin(); it != traductions.constEnd(); ++it)
                if (it.value().trimmed().isEmpty())
                    problemes << QStringLiteral("%1: empty translation of \"%2\"").arg(code, it.key());
        }
        QVERIFY2(aucunProbleme(problemes), "translations missing, listed above");
    }

    void termesMacOntLeurFormulationLinux() {
        QStringList problemes;
        // French is the language of the keys, so this table holds only rewordings, and a text
        // without a macOS term needs no entry.
        const QHash<QString, QString> plateforme = table(QStringLiteral("fr"), problemes);
        QSet<QString> vues;
        for (const auto& cle : ExtracteurCles::extraireDossier(ExtracteurCles::dossierSources())) {
            if (vues.contains(cle.texte))
                continue;
            vues.insert(cle.texte);
            for (const QRegularExpression& terme : termesMac()) {
                if (!terme.match(cle.texte).hasMatch())
                    continue;
                // value() returns an empty string for an absent key, so a missing wording and a
                // blank one are reported alike.
                if (plateforme.value(cle.texte).trimmed().isEmpty())
                    problemes << QStringLiteral("fr: \"%1\" names a macOS term (%2) but has no Linux wording (%3)")
                                     .arg(cle.texte, terme.pattern(), ou(cle));
                // One term is enough to require a rewording; a text naming both ⌘ and the Finder
                // is reported once, under the first pattern that matches.
                break;
            }
        }
        QVERIFY2(aucunProbleme(problemes), "Linux wording missing, listed above");
    }

    // Each language names a key one way, as its desktop does: the forms on the left are not used.
    void unNomParTouche_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("forme");
        QTest::addColumn<QString>("attendu");
        // The expected form goes into the row's name, so a failure shows at once which spelling to
        // use.
        const auto cas = [](const char* code, const char* forme, const char* attendu) {
            QTest::addRow("%s %s", code, attendu) << code << forme << attendu;
        };
        cas("en", "\\bControl[ +][A-Z0-9]", "Ctrl+N");
        // "Enter" is also an ordinary verb. It is taken for the key at the start of a text, after
        // punctuation, after words such as "press" or after Alt+, unless an article or a similar
        // word follows: "Press Enter" is caught, "Enter your name" is not.
        cas("en", "(\\b(press|then|or|and|with)\\s|Alt\\+|^|[.,;:]\\s)Enter\\b(?! (a|an|the|your|it|this)\\b)",
            "Return");
        cas("es", "\\bControl[ +]", "Ctrl+R");
        cas("es", "\\bEsc\\b", "Escape");
        cas("es", "\\bSupr\\b", "Suprimir");
        cas("es", "\\bTab\\b", "Tabulador");
        // Strg followed by a space is caught only before a capital, a digit or Komma: "Strg N" is
        // refused, "Strg+N" passes.
        cas("de", "\\b(Steuerung[ +]|Strg (?=[A-Z0-9]|Komma))", "Strg+N");
        cas("de", "\\bEscape\\b", "Esc");
        cas("de", "\\bTab\\b", "Tabulator");
        // "Eingabe" also means input, so only positions where a key is likely count, and "Eingabe
        // leer" is spared. The closing \b lets "Eingabetaste" through.
        cas("de", "(^|[.,;:]\\s|\\b(dann|oder|nur)\\s)Eingabe\\b(?! leer)", "Eingabetaste");
        cas("it", "\\b(Control[ +]|Ctrl (?=[A-Z0-9]|virgola))", "Ctrl+N");
    }
    void unNomParTouche() {
        QFETCH(QString, code);
        QFETCH(QString, forme);
        QStringList problemes;
        const QRegularExpression motif(forme);
        // An invalid pattern matches nothing, so without this check a typing error in the table
        // would make its row pass.
        QVERIFY(motif.isValid());
        const QHash<QString, QString> traductions = table(code, problemes);
        // Loading errors are dropped here because toutesLesClesSontTraduites already reports them
        // for the same four languages; this test judges key names only.
        problemes.clear();
        // Only the translations are searched; the French keys may use other names.
        for (auto it = traductions.constBegin(); it != traductions.constEnd(); ++it)
            if (motif.match(it.value()).hasMatch())
                problemes << QStringLiteral("%1: \"%2\"").arg(code, it.value());
        QVERIFY2(aucunProbleme(problemes), "another name for the same key, listed above");
    }

    void detectionDesTermesMac_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("mac");
        QTest::newRow("Commande-U") << "Appuyez sur Commande-U." << true;
        QTest::newRow("Option-flèche") << "Option-Flèche droite" << true;
        QTest::newRow("Finder") << "Afficher dans le Finder" << true;
        QTest::newRow("le Mac") << "Redémarrez le Mac." << true;
        QTest::newRow("VoiceOver") << "VoiceOver lit la liste." << true;
        QTest::newRow("Réglages Système") << "Ouvrez Réglages Système." << true;
        // From here on the rows are everyday words that resemble a macOS term and must not demand
        // a Linux wording.
        QTest::newRow("Options du menu") << "Options" << false;
        QTest::newRow("option au sens courant") << "Cette option est active." << false;
        QTest::newRow("commande au sens courant") << "La commande est partie." << false;
        QTest::newRow("macédoine") << "Macédoine" << false;
    }
    void detectionDesTermesMac() {
        QFETCH(QString, texte);
        QFETCH(bool, mac);
        bool trouve = false;
        // Any pattern may match: the test does not say which one, so patterns can be merged or
        // split without touching the rows.
        for (const QRegularExpression& terme : termesMac())
            trouve = trouve || terme.match(texte).hasMatch();
        QCOMPARE(trouve, mac);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestCouvertureTraductions)
#include "tst_couvertureTraductions.moc"
