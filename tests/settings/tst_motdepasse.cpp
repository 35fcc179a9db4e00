// Every password dialog flow (first-launch question, creation, recovery key dialog, unlock,
// forgotten password, first protection, hash upgrade, older-file import, password options)
// run under scripted answers, ending in the state its outcome table gives: the file's fields,
// the vault key, which password and recovery key open the vault, and what the user heard.

#include "platform/Dialogues.h"
#include "platform/PressePapiers.h"
#include "settings/Coffre.h"
#include "settings/Reglages.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sixteen characters here and fourteen in the constant below: both must stay at ten or more, the
// minimum longueurDuMotDePasse checks. A shorter value would bring up the "too short" alert and
// put every script that creates a password out of step.
const QString kMdp = QStringLiteral("Mon mot de passe");
const QString kAutreMdp = QStringLiteral("Un autre mot 2");
const QString kTitreQuestion = QStringLiteral("Bienvenue dans corvelune. Voulez-vous un mot de passe au démarrage ?");

// Button positions in the recovery key dialog, in the order premierLancementAvecMotDePasse checks.
// The enum is unscoped so that its values go into a QVariantList as plain integers. Only kNotee
// ends the dialog; after the other two it is shown again and needs one more answer.
enum Recuperation { kNotee = 0, kCopier = 1, kEnregistrer = 2 };

// Answer for a dialog that has buttons and one field: button 0, "Déverrouiller" in the unlock
// prompt, with the given text in the field. The two helpers below press the other buttons of that
// prompt, 2 for the forgotten password and 1 for cancel, with the field empty.
QVariant page(const QString& motDePasse) {
    ResultatPage r;
    r.choix = 0;
    r.valeurs = {motDePasse};
    return QVariant::fromValue(r);
}
QVariant pageOubli() {
    ResultatPage r;
    r.choix = 2;
    r.valeurs = {QString()};
    return QVariant::fromValue(r);
}
QVariant pageAnnulee() {
    ResultatPage r;
    r.choix = 1;
    r.valeurs = {QString()};
    return QVariant::fromValue(r);
}

// The recovery key last shown, copied by the script with "Copier la clé" (the key is never in a
// dialog's text, only in its read-only field).
QString cleMontree() {
    // Reads the clipboard, so the script must have answered kCopier in the flow being tested.
    // Without it this gives whatever was copied before, for example the key of an earlier
    // creation.
    return PressePapiers::courant().texte();
}

QList<Site> sites(int n) {
    QList<Site> liste;
    for (int i = 0; i < n; ++i)
        liste.append({QStringLiteral("Site %1").arg(i), QStringLiteral("https://s%1.fr").arg(i)});
    return liste;
}

} // namespace

// Each test plays a launch or an options action against a real Reglages in a temporary folder.
// Answers are queued first, the method under test consumes them in order, and the recorded
// questions then show the exact path taken. Results are checked in two places that must not be
// confused: m_reglages->config holds the opened state in memory, disque() reads back what was
// written. relancer() stands between two runs of the program: it keeps the files and drops the
// memory, the script, the questions and the announcements.
class TestMotDePasse : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_racine;
    // Declared after m_racine, so it is destroyed first and the folder outlives the settings that
    // use it. entreesDesOptions leaves it null; the next init() builds it again.
    std::unique_ptr<Reglages> m_reglages;

    // Both folders lie inside the temporary root, so m_racine must exist before this is called.
    // Neither is created here, which is why a fresh test starts as a first launch.
    Reglages::Emplacements emplacements() const {
        Reglages::Emplacements e;
        e.dossier = m_racine->filePath(QStringLiteral("corvelune"));
        e.ancienDossier = m_racine->filePath(QStringLiteral("Navigateur de sites"));
        return e;
    }
    QString fichier() const { return m_reglages->cheminFichier(); }
    // Reads the file again at each call and never looks at memory. A file that is missing or can't
    // be read gives a default Configuration, so tests that expect no file at all check
    // QFile::exists instead.
    Configuration disque() const { return lireConfiguration(fichier()).value_or(Configuration()); }
    void repondre(const QVariantList& reponses) { Dialogues::courant().repondre(reponses); }
    // A new run of the program over the same files.
    void relancer() {
        // The new object starts with no configuration and no vault key in memory, so whatever a
        // test finds after this came from the files or from the scripted answers.
        m_reglages = std::make_unique<Reglages>(emplacements());
        // Answers left over from the previous run must not feed the next one, and the question
        // list has to restart at index 0 because tests compare it whole and use at().
        Dialogues::courant().arreterScript();
        Dialogues::courant().oublierQuestions();
        EnvironnementTest::courant().annonces().vider();
    }

    // Settings with a password made through the real creation flow; gives the recovery key.
    QString creerAvecSites(int nombre) {
        // The sites are saved first, in clear and without a password, so that the creation that
        // follows has a real list to seal.
        Configuration c;
        c.sites = sites(nombre);
        c.sans_mot_de_passe = true;
        // QVERIFY contains a bare return, which can't compile in a function that returns a
        // QString, so it sits in a void lambda. A failure marks the test as failed but leaves only
        // the lambda; the helper carries on.
        [&] { QVERIFY(m_reglages->sauvegarderConfiguration(c)); }();
        // Password, confirmation, copy, then close. kCopier is what puts the key on the clipboard
        // for cleMontree() below.
        repondre({kMdp, kMdp, kCopier, kNotee});
        [&] { QVERIFY(m_reglages->creerMotDePasse()); }();
        const QString cle = cleMontree();
        // The caller starts with an empty record, so its expected lists leave out the questions
        // and announcements of the creation. The settings object stays the same, with the vault
        // already open; tests that need a locked start call relancer().
        Dialogues::courant().arreterScript();
        Dialogues::courant().oublierQuestions();
        EnvironnementTest::courant().annonces().vider();
        return cle;
    }

    // Nothing secret was ever spoken.
    void aucunSecretAnnonce(const QStringList& secrets) {
        // An empty secret is skipped because every string contains the empty string, which would
        // make the check fail for nothing. Only the announcements made since the last clearing are
        // examined, so a call after relancer() covers the last launch alone.
        for (const QString& annonce : EnvironnementTest::courant().annonces().annonces())
            for (const QString& secret : secrets)
                QVERIFY2(secret.isEmpty() || !annonce.contains(secret), qPrintable(annonce));
    }

private slots:
    // Qt Test runs this once, before the first init(). Nearly every test derives several keys, and
    // PBKDF2 takes time in proportion to its iteration count, so a small count keeps the whole run
    // short.
    void initTestCase() { definirIterationsPbkdf2(1000); }

    // The order matters: the environment is reset, then the root folder is replaced, and only then
    // is Reglages built, since its paths are computed from m_racine.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        m_racine = std::make_unique<QTemporaryDir>();
        relancer();
    }

    // With no password defined, the check succeeds at once, without a dialog. A caller may
    // therefore ask for the password before any protected action without testing first whether
    // there is one.
    void sansMotDePasseAucuneQuestion() {
        QVERIFY(m_reglages->demanderMotDePasse(QStringLiteral("Peu importe")));
        QVERIFY(Dialogues::courant().questions().isEmpty());
    }

    // The limit is ten characters as the user counts them, with no rule on their kind.
    void longueurDuMotDePasse_data() {
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("9 caractères") << "abcdefghi" << false;
        QTest::newRow("10 caractères") << "abcdefghij" << true;
        // Ten spaces pass, so the input is neither trimmed nor judged on its content before it is
        // counted.
        QTest::newRow("10 de toutes sortes") << "          " << true;
        // "é" as e + combining accent: two code points, one character for the user.
        QTest::newRow("9 avec accent décomposé") << QStringLiteral("abcdefghe\u0301") << false;
        QTest::newRow("10 avec accents") << QStringLiteral("ééééééééé\u00e9") << true;
        // The emoji takes two UTF-16 units, so this string has a QString size of 11 for ten
        // visible characters.
        QTest::newRow("10 avec émoji") << QStringLiteral("abcdefghi\U0001F600") << true;
    }

    void longueurDuMotDePasse() {
        QFETCH(QString, saisie);
        QFETCH(bool, accepte);
        // A refused password asks again: the second time is cancelled.
        repondre(accepte ? QVariantList{saisie, saisie} : QVariantList{saisie, QVariant()});
        // The result is optional: the password once both entries agree, nothing when the user
        // cancels. The refused rows therefore end on an empty answer, otherwise the prompt would
        // go on asking.
        const auto resultat = m_reglages->demanderNouveauMotDePasse();
        if (accepte) {
            QCOMPARE(resultat, saisie);
            QCOMPARE(EnvironnementTest::questionsPosees(),
                     QStringList({"demanderTexte:Choisir un mot de passe", "demanderTexte:Confirmer le mot de passe"}));
        } else {
            QVERIFY(!resultat);
            QCOMPARE(EnvironnementTest::questionsPosees(),
                     QStringList({"demanderTexte:Choisir un mot de passe", "informer:Mot de passe trop court",
                                  "demanderTexte:Choisir un mot de passe"}));
        }
        // Holds for both outcomes, because the first question is the choice of a password in each
        // row. The flag marks the field as one whose input is hidden.
        QVERIFY(Dialogues::courant().questions().first().secret);
    }

    void confirmationDifferenteRecommence() {
        // The first two answers differ, so the alert comes and both entries start again; the last
        // two agree. Returning kAutreMdp shows that nothing of the first attempt is kept.
        repondre({kMdp, kAutreMdp, kAutreMdp, kAutreMdp});
        QCOMPARE(m_reglages->demanderNouveauMotDePasse(), kAutreMdp);
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"demanderTexte:Choisir un mot de passe", "demanderTexte:Confirmer le mot de passe",
                              "informer:Les deux saisies diffèrent", "demanderTexte:Choisir un mot de passe",
                              "demanderTexte:Confirmer le mot de passe"}));
        // Index 2 is the alert, after the two prompts of the first attempt.
        QCOMPARE(Dialogues::courant().questions().at(2).texte, QStringLiteral("Recommencez."));
    }

    // First launch, "Protéger": the recovery dialog comes back after copying and saving, and
    // only "J’ai noté la clé" closes it; the file is sealed and 0600, the key saved 0600.
    void premierLancementAvecMotDePasse() {
        const QString fichierCle = m_racine->filePath(QStringLiteral("cle.txt"));
        // In order: button 0 of the welcome question, the password twice, copy, save, the path for
        // the save dialog, then "noted". Copying and saving each bring the recovery dialog back,
        // hence its three appearances in the list below.
        repondre({0, kMdp, kMdp, kCopier, kEnregistrer, fichierCle, kNotee});
        QVERIFY(m_reglages->chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"choisir:" + kTitreQuestion, "demanderTexte:Choisir un mot de passe",
                              "demanderTexte:Confirmer le mot de passe", "alerteAvecChamp:Clé de récupération",
                              "alerteAvecChamp:Clé de récupération", "enregistrer:Enregistrer la clé de récupération",
                              "alerteAvecChamp:Clé de récupération"}));
        const auto& q = Dialogues::courant().questions();
        // This order gives the Recuperation values their meaning. Moving a button changes what
        // every script in this class does.
        QCOMPARE(q.at(3).choix, QStringList({"J’ai noté la clé", "Copier la clé", "Enregistrer dans un fichier…"}));
        // For a save dialog the recorded text is the suggested file name.
        QCOMPARE(q.at(5).texte, QStringLiteral("Cle de recuperation - corvelune.txt"));
        const QString cle = cleMontree();
        // Five groups of four characters and four hyphens: 5 × 4 + 4 = 24.
        QCOMPARE(cle.size(), 24);
        QVERIFY(!q.at(3).texte.contains(cle));
        QCOMPARE(PressePapiers::courant().texte(), cle);
        QFile f(fichierCle);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The comparison is exact, down to the blank line after the key and the missing newline at
        // the end.
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("corvelune — clé de récupération\n") + cle +
                     QStringLiteral("\n\nCette clé permet de réinitialiser le mot de passe de l'application.\n"
                                    "Conservez ce fichier en lieu sûr."));
        QCOMPARE(modeFichier(fichierCle), 0600);
        // The user hears that the key was copied and saved, never the key itself.
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(),
                 QStringList({"Clé de récupération copiée.", "Clé enregistrée."}));

        const Configuration c = disque();
        QVERIFY(c.motDePasseDefini());
        QCOMPARE(c.scheme, QStringLiteral("pbkdf2"));
        QVERIFY(c.require_password_on_startup && !c.sans_mot_de_passe && !c.reposer_question);
        QVERIFY(verifierMotDePasse(kMdp, c));
        QVERIFY(verifierCleRecuperation(cle, c));
        // There are no sites yet, but both sealed fields are filled: an empty list is sealed too,
        // so an empty field means there is no vault and not that there is no content.
        QVERIFY(!c.coffre.isEmpty() && !c.coffre_contacts.isEmpty());
        QVERIFY(m_reglages->cleCoffre);
        // The vault key is stored wrapped twice, once under the password and once under the
        // recovery key, each with its own salt. Either one must give back the very key held in
        // memory. The recovery key is normalised first, since it was wrapped in that form.
        QVERIFY(*ouvrirCle(c.coffre_mdp, kMdp, c.coffre_sel_mdp) == *m_reglages->cleCoffre);
        QVERIFY(*ouvrirCle(c.coffre_recup, normaliserCle(cle), c.coffre_sel_recup) == *m_reglages->cleCoffre);
        QCOMPARE(modeFichier(fichier()), 0600);
        // The launch is over: the typed password is not kept.
        QVERIFY(!m_reglages->lastPassword);
        aucunSecretAnnonce({kMdp, cle});
    }

    void enregistrementDeLaCleImpossible() {
        // The parent folders don't exist, so the file can't be opened for writing. The recovery
        // dialog must come back after the alert: closing it here would lose a key the user has not
        // noted.
        repondre({kEnregistrer, m_racine->filePath(QStringLiteral("absent/dossier/cle.txt")), kNotee});
        m_reglages->afficherCleRecuperation(QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV"));
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"alerteAvecChamp:Clé de récupération", "enregistrer:Enregistrer la clé de récupération",
                              "informer:Enregistrement impossible", "alerteAvecChamp:Clé de récupération"}));
    }

    void premierLancementSansMotDePasse() {
        // Button 1 refuses the password. A single alert follows, with no recovery dialog since
        // there is no vault key to recover.
        repondre({1});
        QVERIFY(m_reglages->chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"choisir:" + kTitreQuestion, "informer:Sans mot de passe"}));
        const Configuration c = disque();
        QVERIFY(c.sans_mot_de_passe && !c.require_password_on_startup && !c.reposer_question);
        QVERIFY(c.salt.isEmpty() && c.password.isEmpty() && c.recovery_hash.isEmpty());
        // The scheme is written even though there is no hash, so the field alone does not tell
        // that a password exists; motDePasseDefini() answers that.
        QCOMPARE(c.scheme, QStringLiteral("pbkdf2"));
        // Next launch: no question, no prompt.
        relancer();
        QVERIFY(m_reglages->chargerConfiguration());
        QVERIFY(Dialogues::courant().questions().isEmpty());
    }

    // An invalid QVariant stands for Escape. 3 is the last button of the welcome question, after
    // protect (0), go without (1) and import (2).
    void premierLancementQuitte_data() {
        QTest::addColumn<QVariant>("reponse");
        QTest::newRow("Échap") << QVariant();
        QTest::newRow("Quitter corvelune") << QVariant(3);
    }

    void premierLancementQuitte() {
        QFETCH(QVariant, reponse);
        repondre({reponse});
        QVERIFY(!m_reglages->chargerConfiguration());
        // Quitting must leave no file, otherwise the next launch would no longer be a first launch
        // and the question would be lost.
        QVERIFY(!QFile::exists(fichier()));
    }

    // Wrong passwords loop without limit; the right one opens the sealed lists.
    void deverrouillage() {
        creerAvecSites(3);
        const Configuration avant = disque();
        relancer();
        // The third attempt is the right password with a space added. It has to fail: passwords
        // are compared as typed, without trimming. Four prompts and three alerts follow.
        repondre({page("faux 1"), page("faux 2"), page(kMdp + " "), page(kMdp)});
        QVERIFY(m_reglages->chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"alerteAvecChamp:Déverrouiller corvelune", "informer:Mot de passe incorrect",
                              "alerteAvecChamp:Déverrouiller corvelune", "informer:Mot de passe incorrect",
                              "alerteAvecChamp:Déverrouiller corvelune", "informer:Mot de passe incorrect",
                              "alerteAvecChamp:Déverrouiller corvelune"}));
        const auto& premiere = Dialogues::courant().questions().first();
        QCOMPARE(premiere.texte, QStringLiteral("Saisissez votre mot de passe."));
        QCOMPARE(premiere.choix, QStringList({"Déverrouiller", "Annuler", "Mot de passe oublié"}));
        // In memory the sites are in clear and the sealed field is empty; on disk it is the
        // reverse. Code that reads config never has to open a box itself.
        QCOMPARE(m_reglages->config.sites, sites(3));
        QVERIFY(m_reglages->config.coffre.isEmpty());
        QVERIFY(m_reglages->cleCoffre);
        // Opening writes nothing.
        QCOMPARE(disque(), avant);
        aucunSecretAnnonce({kMdp});
    }

    void deverrouillageAnnule() {
        creerAvecSites(1);
        relancer();
        repondre({pageAnnulee()});
        QVERIFY(!m_reglages->chargerConfiguration());
        // A cancelled unlock ends the launch and leaves no key behind, so nothing can be opened or
        // sealed afterwards.
        QVERIFY(!m_reglages->cleCoffre);
    }

    // A sealed list changed in the file: refused with the message, nothing overwritten.
    void listeScelleeAlteree() {
        creerAvecSites(2);
        Configuration c = disque();
        QByteArray boite = QByteArray::fromBase64(c.coffre.toLatin1());
        // One bit is flipped in the middle of the decoded box. Its length and base64 form stay
        // valid, so only the check made when the box is opened can notice the change.
        boite[boite.size() / 2] = char(boite[boite.size() / 2] ^ 1);
        c.coffre = QString::fromLatin1(boite.toBase64());
        {
            // The inner scope closes the file, which flushes it before it is read below. It is
            // written directly, without Reglages, to keep the altered box exactly as built.
            QFile f(fichier());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.versTexteJson());
        }
        QFile f(fichier());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray altere = f.readAll();
        f.close();
        relancer();
        repondre({page(kMdp)});
        // The password is right, yet the launch is refused. Going on with an empty list would let
        // the next save replace sites that may still be recovered.
        QVERIFY(!m_reglages->chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"alerteAvecChamp:Déverrouiller corvelune", "informer:Sites illisibles"}));
        QCOMPARE(Dialogues::courant().questions().last().texte,
                 QStringLiteral("Le mot de passe est correct, mais la liste de sites chiffrée n’a pas pu être ouverte. "
                                "Le fichier de configuration a peut-être été modifié."));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte for byte, so even a rewrite with the same meaning would fail.
        QCOMPARE(f.readAll(), altere);
        QVERIFY(!m_reglages->cleCoffre);
    }

    // Forgotten password: the key typed loosely is accepted, the same vault key stays, the
    // old recovery key stops working and the new one works.
    void motDePasseOublie() {
        const QString ancienneCle = creerAvecSites(2);
        // The vault key as it was before the reset, unwrapped with the old password. It is the
        // reference for the comparisons at the end.
        const auto cleAvant = *ouvrirCle(disque().coffre_mdp, kMdp, disque().coffre_sel_mdp);
        relancer();
        // Lower case, no hyphens, spaces around: "ABCD-EFGH-…" becomes "  abcdefgh… ". remove()
        // works on the temporary made by toLower(), so ancienneCle keeps its original form for the
        // later checks.
        const QString tapee = QStringLiteral("  ") + ancienneCle.toLower().remove(u'-') + QStringLiteral(" ");
        repondre({pageOubli(), tapee, kAutreMdp, kAutreMdp, kCopier, kNotee});
        QVERIFY(m_reglages->chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"alerteAvecChamp:Déverrouiller corvelune", "demanderTexte:Clé de récupération",
                              "demanderTexte:Choisir un mot de passe", "demanderTexte:Confirmer le mot de passe",
                              "alerteAvecChamp:Clé de récupération", "alerteAvecChamp:Clé de récupération"}));
        // The recovery key is typed in a visible field, unlike the passwords.
        QVERIFY(!Dialogues::courant().questions().at(1).secret);
        const QString nouvelleCle = cleMontree();
        QVERIFY(nouvelleCle != ancienneCle);
        QCOMPARE(m_reglages->config.sites, sites(2));

        const Configuration c = disque();
        QVERIFY(verifierMotDePasse(kAutreMdp, c));
        QVERIFY(!verifierMotDePasse(kMdp, c));
        QVERIFY(verifierCleRecuperation(nouvelleCle, c));
        QVERIFY(!verifierCleRecuperation(ancienneCle, c));
        QVERIFY(*ouvrirCle(c.coffre_recup, normaliserCle(nouvelleCle), c.coffre_sel_recup) == cleAvant);
        QVERIFY(*m_reglages->cleCoffre == cleAvant);
        // Since the vault key is unchanged, the list opens with the key taken before the reset.
        // Only the wrappings and the hashes had to be replaced.
        QCOMPARE(*ouvrirListeSites(c.coffre, cleAvant), sites(2));

        relancer();
        repondre({page(kAutreMdp)});
        QVERIFY(m_reglages->chargerConfiguration());
        QCOMPARE(m_reglages->config.sites, sites(2));
        aucunSecretAnnonce({kMdp, kAutreMdp, ancienneCle, nouvelleCle});
    }

    void motDePasseOublieAbandonne_data() {
        QTest::addColumn<QVariant>("cle");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::newRow("Annuler") << QVariant() << QString();
        // The right length and grouping but the wrong key, so it is the comparison with the stored
        // hash that refuses it and not its shape.
        QTest::newRow("clé fausse") << QVariant("AAAA-AAAA-AAAA-AAAA-AAAA") << "informer:Clé incorrecte";
    }

    // Back to the unlock prompt, nothing changed.
    void motDePasseOublieAbandonne() {
        QFETCH(QVariant, cle);
        QFETCH(QString, message);
        creerAvecSites(1);
        const Configuration avant = disque();
        relancer();
        // After the abandoned reset, the original password must still work in the same launch. The
        // two rows differ only by the alert, inserted into the expected list below.
        repondre({pageOubli(), cle, page(kMdp)});
        QVERIFY(m_reglages->chargerConfiguration());
        QStringList attendu = {"alerteAvecChamp:Déverrouiller corvelune", "demanderTexte:Clé de récupération"};
        if (!message.isEmpty())
            attendu << message;
        attendu << "alerteAvecChamp:Déverrouiller corvelune";
        QCOMPARE(EnvironnementTest::questionsPosees(), attendu);
        QCOMPARE(disque(), avant);
    }

    // A file with an old-scheme password and no vault: the first unlock protects it, shows a
    // new recovery key (the old one stops working) and upgrades the hash.
    void premiereProtectionEtRenforcement() {
        Configuration ancienne;
        ancienne.salt = nouveauSel();
        // The old hash is the SHA-256 of the salt followed by the password. The scheme field is
        // left at its default and the sites are in clear, as there is no vault yet.
        ancienne.password = sha256Hexa(ancienne.salt + kMdp);
        ancienne.recovery_salt = nouveauSel();
        const QString ancienneCle = QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV");
        ancienne.recovery_hash = sha256Hexa(ancienne.recovery_salt + normaliserCle(ancienneCle));
        ancienne.sites = sites(4);
        QVERIFY(m_reglages->sauvegarderConfiguration(ancienne));
        relancer();
        // The password is typed once: that single entry serves to check the old hash, to wrap the
        // new vault key and to compute the stronger hash.
        repondre({page(kMdp), kCopier, kNotee});
        QVERIFY(m_reglages->chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"alerteAvecChamp:Déverrouiller corvelune", "informer:Protection renforcée",
                              "alerteAvecChamp:Clé de récupération", "alerteAvecChamp:Clé de récupération"}));
        const Configuration c = disque();
        QCOMPARE(c.scheme, QStringLiteral("pbkdf2"));
        QVERIFY(verifierMotDePasse(kMdp, c));
        QVERIFY(!verifierCleRecuperation(ancienneCle, c));
        QVERIFY(verifierCleRecuperation(cleMontree(), c));
        QVERIFY(c.sites.isEmpty());
        QCOMPARE(*ouvrirListeSites(c.coffre, *m_reglages->cleCoffre), sites(4));
        // The typed password was needed until the protection and the upgrade were done; it must
        // not stay in memory after them.
        QVERIFY(!m_reglages->lastPassword);
    }

    // ----- import of an older configuration from the first-launch question -----

    void importInutilisable() {
        const QString chemin = m_racine->filePath(QStringLiteral("vieux.json"));
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A sites array with neither password fields nor the mark for going without one. It is
        // refused, and the welcome question returns so that the user can choose again.
        f.write("{\"sites\": [{\"url\": \"https://a.fr\"}]}");
        f.close();
        // The last, empty answer closes the repeated question, which is why the launch ends with
        // false.
        repondre({2, chemin, QVariant()});
        QVERIFY(!m_reglages->chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"choisir:" + kTitreQuestion,
                              "ouvrir:Choisissez le fichier config.json de votre ancien logiciel",
                              "informer:Import impossible", "choisir:" + kTitreQuestion}));
    }

    void importSansMotDePasse() {
        Configuration vieille;
        vieille.sans_mot_de_passe = true;
        vieille.require_password_on_startup = false;
        vieille.sites = {{"Un", "un.fr"}, {"Deux", "HTTPS://un.fr"}};
        const QString chemin = m_racine->filePath(QStringLiteral("vieux.json"));
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(vieille.versTexteJson());
        f.close();
        repondre({2, chemin});
        QVERIFY(m_reglages->chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"choisir:" + kTitreQuestion,
                              "ouvrir:Choisissez le fichier config.json de votre ancien logiciel"}));
        const QList<Site> attendus = {{"Un", "https://un.fr"}, {"Deux", "HTTPS://un.fr"}};
        QCOMPARE(disque().sites, attendus);
        QVERIFY(disque().sans_mot_de_passe);
    }

    // Sealed lists that no password opens are refused; a file still marked to ask the question
    // again is adopted with the question settled, so the next launch opens it normally.
    void importAltereOuQuestionReposee() {
        const auto cle = CleCoffre::nouvelle();
        Configuration alteree;
        alteree.sans_mot_de_passe = true;
        // The list is sealed with a key that is wrapped nowhere in the file, and the file says it
        // has no password. Nothing in it can give the key back.
        alteree.coffre = *scellerListe(sites(2), *cle);
        const QString chemin = m_racine->filePath(QStringLiteral("vieux.json"));
        ecrireFichier(chemin, alteree.versTexteJson());
        repondre({2, chemin, QVariant()});
        QVERIFY(!m_reglages->chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"choisir:" + kTitreQuestion,
                              "ouvrir:Choisissez le fichier config.json de votre ancien logiciel",
                              "informer:Import impossible", "choisir:" + kTitreQuestion}));
        QVERIFY(!QFile::exists(fichier()));

        relancer();
        Configuration reposee;
        hacherNouveauMotDePasse(reposee, kAutreMdp);
        // A contradictory state: a password hash together with the request to ask the welcome
        // question again. If the mark were kept on import, the saved file would be taken for an
        // altered one.
        reposee.reposer_question = true;
        reposee.sites = sites(2);
        ecrireFichier(chemin, reposee.versTexteJson());
        // The first unlock protects the file and shows a new recovery key.
        repondre({2, chemin, page(kAutreMdp), kNotee});
        QVERIFY(m_reglages->chargerConfiguration());
        QVERIFY(disque().coffrePresent());
        QVERIFY(!disque().configurationAlteree());

        relancer();
        repondre({page(kAutreMdp)});
        QVERIFY(m_reglages->chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"alerteAvecChamp:Déverrouiller corvelune"});
        QCOMPARE(m_reglages->config.sites, sites(2));
    }

    // A refused password puts back the settings held before the import.
    void importMotDePasseRefuse() {
        const auto cle = CleCoffre::nouvelle();
        Configuration vieille;
        hacherNouveauMotDePasse(vieille, kAutreMdp);
        // Wraps the vault key under the password and under a recovery key that nobody keeps, as in
        // a file whose recovery key is lost.
        QVERIFY(protegerCleCoffre(vieille, *cle, kAutreMdp, nouvelleCleRecuperation()));
        vieille.coffre = *scellerListe(sites(5), *cle);
        const QString chemin = m_racine->filePath(QStringLiteral("vieux.json"));
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(vieille.versTexteJson());
        f.close();

        // Import, file, wrong password, cancel, then Escape at the welcome question. The wrong
        // password alone does not end the import; the cancel does.
        repondre({2, chemin, page(kMdp), pageAnnulee(), QVariant()});
        QVERIFY(!m_reglages->chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList(
                     {"choisir:" + kTitreQuestion, "ouvrir:Choisissez le fichier config.json de votre ancien logiciel",
                      "alerteAvecChamp:Déverrouiller l’ancienne configuration", "informer:Mot de passe incorrect",
                      "alerteAvecChamp:Déverrouiller l’ancienne configuration", "choisir:" + kTitreQuestion}));
        // The fields of the older file were already loaded when its password was asked. Equality
        // with a default Configuration shows that none of them stayed.
        QCOMPARE(m_reglages->config, Configuration());
        QVERIFY(!m_reglages->cleCoffre);
        QVERIFY(!QFile::exists(fichier()));
    }

    // A sealed older file without recovery hash: opened, sites cleaned, a new recovery key that
    // really opens the vault.
    void importReussi() {
        const auto cle = CleCoffre::nouvelle();
        Configuration vieille;
        hacherNouveauMotDePasse(vieille, kAutreMdp);
        QVERIFY(protegerCleCoffre(vieille, *cle, kAutreMdp, nouvelleCleRecuperation()));
        const QList<Site> bruts = {{"Premier", " exemple.fr "},
                                   {"Doublon", "https://exemple.fr"},
                                   {"Refusé", "ftp://x.fr"},
                                   {"Second", "http://deux.fr/"}};
        vieille.coffre = *scellerListe(bruts, *cle);
        const QString chemin = m_racine->filePath(QStringLiteral("vieux.json"));
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(vieille.versTexteJson());
        f.close();

        repondre({2, chemin, page(kAutreMdp), kCopier, kNotee});
        QVERIFY(m_reglages->chargerConfiguration());
        const QList<Site> attendus = {{"Premier", "https://exemple.fr"}, {"Second", "http://deux.fr/"}};
        QCOMPARE(m_reglages->config.sites, attendus);
        const Configuration c = disque();
        const QString nouvelleCle = cleMontree();
        QVERIFY(verifierCleRecuperation(nouvelleCle, c));
        // The imported vault key is kept and wrapped again under the new recovery key, not
        // replaced by another.
        QVERIFY(*ouvrirCle(c.coffre_recup, normaliserCle(nouvelleCle), c.coffre_sel_recup) == *cle);
        QCOMPARE(*ouvrirListeSites(c.coffre, *cle), attendus);
        QVERIFY(verifierMotDePasse(kAutreMdp, c));
    }

    // ----- password options -----

    void entreesDesOptions() {
        auto entrees = m_reglages->optionsMotDePasse();
        QCOMPARE(entrees.size(), 1);
        QCOMPARE(entrees.at(0).titre, QStringLiteral("Créer un mot de passe"));
        repondre({kMdp, kMdp, kNotee});
        entrees.at(0).action();
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(), QStringList{"Mot de passe créé."});
        QCOMPARE(EnvironnementTest::questionsPosees().last(), QStringLiteral("informer:Mot de passe créé"));
        // The entries depend on the current state, so the list has to be asked for again after
        // each change; the old one still holds "Créer un mot de passe".
        entrees = m_reglages->optionsMotDePasse();
        QStringList noms;
        for (const auto& e : entrees)
            noms << e.titre;
        QCOMPARE(noms, QStringList({"Changer le mot de passe", "Désactiver le mot de passe au démarrage",
                                    "Supprimer le mot de passe"}));
        // The actions do nothing once the settings object is gone.
        m_reglages.reset();
        // The list is a copy and outlives the settings. No answer is queued, so an action that
        // still opened a dialog would have nothing to answer it.
        entrees.at(2).action();
    }

    // The recovery key noted before a change still opens the vault after it.
    void changementDeMotDePasse() {
        const QString cleRecup = creerAvecSites(2);
        const Configuration avant = disque();
        repondre({page(kMdp), kAutreMdp, kAutreMdp});
        m_reglages->changerMotDePasse();
        QCOMPARE(
            EnvironnementTest::questionsPosees(),
            QStringList({"alerteAvecChamp:Confirmez votre mot de passe actuel", "demanderTexte:Choisir un mot de passe",
                         "demanderTexte:Confirmer le mot de passe", "informer:Mot de passe changé"}));
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(), QStringList{"Mot de passe changé."});
        const Configuration c = disque();
        QVERIFY(verifierMotDePasse(kAutreMdp, c) && !verifierMotDePasse(kMdp, c));
        // The recovery hash and the key wrapped under the recovery key are left alone; only the
        // password side is wrapped again. That is possible because the vault key itself doesn't
        // change, and it is why no recovery dialog appears.
        QCOMPARE(c.recovery_hash, avant.recovery_hash);
        QCOMPARE(c.coffre_recup, avant.coffre_recup);
        QVERIFY(c.coffre_mdp != avant.coffre_mdp);
        QVERIFY(verifierCleRecuperation(cleRecup, c));

        // Next launch, forgotten password: the old recovery key still opens the sites.
        relancer();
        repondre({pageOubli(), cleRecup, kMdp, kMdp, kNotee});
        QVERIFY(m_reglages->chargerConfiguration());
        QCOMPARE(m_reglages->config.sites, sites(2));
    }

    void changementImpossibleOuAbandonne() {
        creerAvecSites(1);
        // Taken from memory and not from disk, because the file is destroyed below.
        const Configuration avant = m_reglages->config;
        repondre({pageAnnulee()});
        m_reglages->changerMotDePasse();
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList{"alerteAvecChamp:Confirmez votre mot de passe actuel"});

        // The save fails: both alerts, and the old password still rules in memory.
        Dialogues::courant().oublierQuestions();
        QVERIFY(QFile::remove(fichier()));
        // A folder now has the name of the settings file, so writing the file can't succeed.
        QVERIFY(QDir().mkpath(fichier()));
        repondre({page(kMdp), kAutreMdp, kAutreMdp});
        m_reglages->changerMotDePasse();
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"alerteAvecChamp:Confirmez votre mot de passe actuel",
                              "demanderTexte:Choisir un mot de passe", "demanderTexte:Confirmer le mot de passe",
                              "informer:Sauvegarde impossible", "informer:Changement impossible"}));
        // The change is undone as a whole. Keeping the new hash in memory after a failed save
        // would leave memory and file with two different passwords.
        QCOMPARE(m_reglages->config, avant);
        QVERIFY(verifierMotDePasse(kMdp, m_reglages->config));
        QVERIFY(EnvironnementTest::courant().annonces().annonces().isEmpty());
    }

    // Off: the lists go to the file in clear, the wrapped key stays, no prompt next time.
    // On again: sealed again.
    void basculementAuDemarrage() {
        creerAvecSites(3);
        repondre({page(kMdp)});
        m_reglages->basculerMotDePasseAuDemarrage();
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(),
                 QStringList{"Mot de passe au démarrage désactivé."});
        QCOMPARE(EnvironnementTest::questionsPosees().last(), QStringLiteral("informer:Options"));
        Configuration c = disque();
        QVERIFY(!c.require_password_on_startup);
        QCOMPARE(c.sites, sites(3));
        QVERIFY(c.coffre.isEmpty() && c.coffre_contacts.isEmpty());
        // The wrapped keys survive, so the password and the recovery key already noted stay valid
        // when the prompt is turned on again.
        QVERIFY(!c.coffre_mdp.isEmpty() && !c.coffre_recup.isEmpty());
        QCOMPARE(m_reglages->optionsMotDePasse().at(1).titre, QStringLiteral("Activer le mot de passe au démarrage"));

        relancer();
        QVERIFY(m_reglages->chargerConfiguration());
        QVERIFY(Dialogues::courant().questions().isEmpty());
        QCOMPARE(m_reglages->config.sites, sites(3));

        // The same method switches back, and it asks for the password in this direction too.
        repondre({page(kMdp)});
        m_reglages->basculerMotDePasseAuDemarrage();
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(), QStringList{"Mot de passe au démarrage activé."});
        c = disque();
        QVERIFY(c.require_password_on_startup);
        QVERIFY(c.sites.isEmpty());
        QCOMPARE(*ouvrirListeSites(c.coffre, *m_reglages->cleCoffre), sites(3));
    }

    void suppression() {
        creerAvecSites(2);
        const Configuration avant = disque();
        // The password is right but the confirmation is refused: the removal needs both, and the
        // file must stay as it was.
        repondre({page(kMdp), false});
        m_reglages->supprimerMotDePasse();
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList({"alerteAvecChamp:Confirmez votre mot de passe",
                                                                    "confirmer:Supprimer le mot de passe ?"}));
        QCOMPARE(disque(), avant);
        QVERIFY(EnvironnementTest::courant().annonces().annonces().isEmpty());

        Dialogues::courant().oublierQuestions();
        repondre({page(kMdp), true});
        m_reglages->supprimerMotDePasse();
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(), QStringList{"Mot de passe supprimé."});
        const Configuration c = disque();
        QVERIFY(!c.motDePasseDefini() && c.recovery_hash.isEmpty() && c.sans_mot_de_passe);
        QVERIFY(!c.require_password_on_startup);
        QVERIFY(c.coffre.isEmpty() && c.coffre_mdp.isEmpty() && c.coffre_recup.isEmpty() && c.coffre_sel_mdp.isEmpty());
        // The sites are back in clear. They must be written so in the same save that erases the
        // wrapped keys, as nothing could open a sealed list afterwards.
        QCOMPARE(c.sites, sites(2));
        QVERIFY(!m_reglages->cleCoffre);

        relancer();
        QVERIFY(m_reglages->chargerConfiguration());
        QVERIFY(Dialogues::courant().questions().isEmpty());
    }

    // A failed save during creation puts the previous vault key back and asks the question again.
    void creationDontLaSauvegardeEchoue() {
        // A plain file where the settings folder should be.
        QFile obstacle(emplacements().dossier);
        // Opening creates the file. With a file at that path the settings folder can't be created,
        // so the first save fails.
        QVERIFY(obstacle.open(QIODevice::WriteOnly));
        obstacle.close();
        repondre({0, kMdp, kMdp, QVariant()});
        QVERIFY(!m_reglages->chargerConfiguration());
        // There is no recovery dialog in this list: the key is shown only after a successful save,
        // so the user never notes a key that opens nothing.
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"choisir:" + kTitreQuestion, "demanderTexte:Choisir un mot de passe",
                              "demanderTexte:Confirmer le mot de passe", "informer:Sauvegarde impossible",
                              "choisir:" + kTitreQuestion}));
        QVERIFY(!m_reglages->cleCoffre);
        QCOMPARE(m_reglages->config, Configuration());
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestMotDePasse)
#include "tst_motdepasse.moc"
