/*
 * Takes a link from the field to a finished file through a yt-dlp process, and runs the window
 * around it. Return checks the link, makes sure the tools are there, asks for a format and starts
 * the process, whose output then moves the bar and the status line until its end signal leads,
 * after a short pause, to the closing of the job. A non-null `m_processus` means a job is running
 * and `m_installationEnCours` that the tools are being prepared, and a new link is refused while
 * either holds. Tool work finishes in callbacks, which clear that flag first and may then resume
 * the waiting link.
 */
#include "downloader/ui/Telechargeur.h"

#include "app/Alertes.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "app/widgets/BoutonClavier.h"
#include "app/widgets/FenetreOutil.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/LigneEtat.h"
#include "app/widgets/MiseEnPage.h"
#include "downloader/LienVideo.h"
#include "downloader/OutilsVideo.h"
#include "downloader/ProcessusGroupe.h"
#include "platform/Annonceur.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Espace.h"
#include "platform/Horloge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace {
// The stored value is a row number in `formatsSortie()`, so changing the order of that list
// changes what a saved choice means.
const QString kCleFormat = QStringLiteral("video.format");
// Pause between the process's end signal and the closing of the job.
constexpr int kDelaiFinMs = 400;
// Long enough for a group that ignored SIGTERM to get its SIGKILL.
constexpr int kGardeGroupeMs = 6000;

// Shown and spoken in French whatever the interface language: the example is an address.
QString phraseLienInvalide() {
    return QStringLiteral("Ce n’est pas un lien valide. Un lien ressemble à https://www.youtube.com/watch?v=…");
}

// Makes two spellings of one path comparable: a relative path becomes absolute, and "." parts and
// doubled slashes are folded, so /a/./b//c.mp4 gives /a/b/c.mp4. Symbolic links are not resolved.
QString cheminPropre(const QString& chemin) {
    return QDir::cleanPath(QFileInfo(chemin).absoluteFilePath());
}

// Qt gives the main Return key and the keypad's Enter two different codes.
bool estEntree(int touche) {
    return touche == Qt::Key_Return || touche == Qt::Key_Enter;
}
} // namespace

std::unique_ptr<ContratTelechargeur> creerTelechargeur() {
    return std::make_unique<Telechargeur>();
}

// The leading :: reaches the free function, because inside the class `candidatsFfmpeg` names the
// member being initialised.
Telechargeur::Telechargeur()
    : candidatsFfmpeg(::candidatsFfmpeg()), adressesOutils(AdressesOutils::compilees()),
      cheminArchiveIntegree(archiveOutilsIntegree()) {
    // Must come before `construireFenetre`, which uses it as the field's placeholder. It is kept
    // because the placeholder is emptied for the length of a job and then put back.
    m_invite = traduire("Collez ou tapez le lien de la vidéo, puis Entrée");
    construireFenetre();
}

// Deleting the process here, and not leaving it to the QObject parent, destroys it while the
// members used by its connected slots still exist.
Telechargeur::~Telechargeur() {
    // At quit `arreter` already asked the group to stop; its destructor gives it two seconds.
    delete m_processus;
    m_processus = nullptr;
}

// The widgets have `contenu` as their parent, and it belongs to the window, so the raw member
// pointers are valid as long as `m_fenetre` lives.
void Telechargeur::construireFenetre() {
    m_fenetre = std::make_unique<FenetreOutil>();
    m_fenetre->setWindowTitle(traduire("Téléchargeur de vidéos"));
    m_fenetre->resize(680, 560);
    m_fenetre->setMinimumSize(460, 400);
    m_fenetre->surFermeture = relaisFermeture(this);

    auto* contenu = new QWidget(m_fenetre.get());
    auto* pile = colonneOutil(contenu, 10);

    m_titre = new QLabel(traduire("Téléchargeur de vidéos"), contenu);
    mettreEnTitre(m_titre);

    m_champ = new QLineEdit(contenu);
    m_champ->setPlaceholderText(m_invite);
    QFont policeChamp = m_champ->font();
    policeChamp.setPointSizeF(16);
    m_champ->setFont(policeChamp);
    m_champ->setAccessibleName(traduire("Lien de la vidéo"));
    // Lets `eventFilter` see Return and Escape before the line edit handles them.
    m_champ->installEventFilter(this);

    m_etat = new LigneEtat(traduire("Prêt. Collez un lien avec Commande V, puis Entrée."), contenu);
    m_etat->setWordWrap(true);

    m_barre = new QProgressBar(contenu);
    m_barre->setRange(0, 100);
    m_barre->setValue(0);
    m_barre->setAccessibleName(traduire("Progression du téléchargement"));

    m_titreFichiers = new QLabel(contenu);
    QFont policeFichiers = m_titreFichiers->font();
    policeFichiers.setBold(true);
    m_titreFichiers->setFont(policeFichiers);

    m_table = new KeyTableView(contenu);
    m_table->definirHauteurLigne(26);
    m_table->setMinimumHeight(150);
    // Long rows lose their middle, so both the beginning and the end of the text stay readable.
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setAccessibleName(traduire("Fichiers téléchargés"));

    m_boutonDossier = new BoutonClavier(traduire("Aller aux téléchargements"), contenu);
    m_boutonDossier->setAccessibleName(traduire("Aller aux téléchargements"));

    m_aide = new QLabel(contenu);
    m_aide->setWordWrap(true);
    m_aide->setForegroundRole(QPalette::PlaceholderText);
    // The sentences are translated one by one; the trailing space that separates two of them
    // belongs to the translated string, and a translation has to keep it.
    m_aide->setText(traduire("Entrée télécharge. Sur un lien vide, Entrée redit où en est le téléchargement. ") +
                    traduire("Échap efface le lien, ou arrête le téléchargement en cours. ") +
                    traduire("Tabulation va aux fichiers téléchargés : Entrée ouvre, Suppr met à la corbeille. ") +
                    traduire("Tabulation encore : bouton Aller aux téléchargements, qui ouvre le dossier. ") +
                    traduire("Commande virgule : options. Commande 0 : accueil."));

    pile->addWidget(m_titre);
    pile->addWidget(m_champ);
    pile->addWidget(m_etat);
    pile->addWidget(m_barre);
    pile->addWidget(m_titreFichiers);
    // The stretch of 1 gives the table the spare height when the window grows.
    pile->addWidget(m_table, 1);
    pile->addWidget(m_boutonDossier, 0, Qt::AlignLeft);
    pile->addWidget(m_aide);
    m_fenetre->setCentralWidget(contenu);

    // The table keeps these callbacks, and the QPointer turns null once this object is destroyed,
    // so a later call does nothing.
    const QPointer<Telechargeur> moi(this);
    m_table->onActivate = [moi] {
        if (moi)
            moi->ouvrirFichier();
    };
    m_table->onDelete = [moi] {
        if (moi)
            moi->mettreALaCorbeille();
    };
    m_table->onCancel = [moi] {
        if (moi)
            moi->focaliserChamp();
    };
    // Type-select goes by the file's whole name, not by the row text.
    m_table->texteRecherche = [moi](int ligne) {
        // Rows and `m_fichiers` share one order, so the row number is also the index in the list.
        if (!moi || ligne < 0 || ligne >= moi->m_fichiers.size())
            return QString();
        return QFileInfo(moi->m_fichiers.at(ligne).chemin).fileName();
    };
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this] { ouvrirFichier(); });
    connect(m_boutonDossier, &QPushButton::clicked, this, [this] { ouvrirDossierVideos(); });

    // Field, list, button, and back to the field; Shift-Tab the other way round.
    QWidget::setTabOrder(m_champ, m_table);
    QWidget::setTabOrder(m_table, m_boutonDossier);
    QWidget::setTabOrder(m_boutonDossier, m_champ);
    m_champ->setFocus(Qt::OtherFocusReason);

    // Centres the window in the screen area left free by the menu bar and the Dock: with 1440
    // points available from 0 and a frame 680 wide, the left edge lands at 380. Without a screen
    // the position is left to the system.
    if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
        QRect cadre = m_fenetre->frameGeometry();
        cadre.moveCenter(ecran->availableGeometry().center());
        m_fenetre->move(cadre.topLeft());
    }
    // Needs the table and its title, so it comes after both are built.
    rafraichirFichiers();
}

QWidget* Telechargeur::fenetre() const {
    return m_fenetre.get();
}

// Qt sends ShortcutOverride before it tries the shortcuts. Accepting it makes the same key come
// back as an ordinary KeyPress, which is where the link is validated or cancelled; returning true
// then keeps the line edit from acting on it as well.
bool Telechargeur::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet != m_champ)
        return QObject::eventFilter(objet, evenement);
    if (evenement->type() == QEvent::ShortcutOverride) {
        // Return and Escape stay the field's even if a window shortcut uses them; Ctrl+V and the
        // menu keys keep their usual way.
        auto* touche = static_cast<QKeyEvent*>(evenement);
        if (estEntree(touche->key()) || touche->key() == Qt::Key_Escape) {
            evenement->accept();
            return true;
        }
    } else if (evenement->type() == QEvent::KeyPress) {
        auto* touche = static_cast<QKeyEvent*>(evenement);
        if (estEntree(touche->key())) {
            validerLien();
            return true;
        }
        if (touche->key() == Qt::Key_Escape) {
            annulerLien();
            return true;
        }
    }
    return QObject::eventFilter(objet, evenement);
}

// The list is read again at each showing because the folder can change while the window is hidden.
// The weekly check comes last and returns at once when no update is due.
void Telechargeur::afficher() {
    rafraichirFichiers();
    m_fenetre->show();
    m_fenetre->raise();
    m_fenetre->activateWindow();
    focaliserChamp();
    miseAJourHebdomadaire();
}

// Puts the cursor after the last character, so that typing adds to the link already there.
void Telechargeur::focaliserChamp() {
    m_champ->setFocus(Qt::OtherFocusReason);
    m_champ->setCursorPosition(int(m_champ->text().size()));
}

// Writes and speaks the same sentence. Code that sets `m_etat` directly does so to stay silent or
// to speak another wording.
void Telechargeur::montrer(const QString& texte) {
    m_etat->setText(texte);
    annoncer(texte);
}

// ---------------------------------------------------------------- link field

void Telechargeur::validerLien() {
    // The order of the tests matters: an empty field asks for news and is never an invalid link,
    // and a running job or installation refuses a new link before it is even checked. The typed
    // text stays in the field in these cases.
    const QString texte = m_champ->text().trimmed();
    if (texte.isEmpty()) {
        if (m_processus) {
            // The title is empty until the output has given one, so a general word stands in for
            // it.
            const QString quoi = m_etatSortie.titreEnCours.isEmpty()
                                     ? traduire("la vidéo")
                                     : QStringLiteral("« ") + m_etatSortie.titreEnCours + QStringLiteral(" »");
            // The cast drops any fraction: 42.9 is spoken as 42.
            annoncer(traduire("Téléchargement de %@ en cours : %@ pour cent.",
                              {quoi, QString::number(qint64(m_etatSortie.pourcent))}));
        } else if (m_installationEnCours) {
            annoncer(traduire("Installation des outils en cours."));
        } else {
            annoncer(traduire("Aucun téléchargement en cours. Collez un lien avec Commande V, puis Entrée."));
        }
        return;
    }
    if (m_processus) {
        annoncer(traduire("Un téléchargement est déjà en cours. Attendez qu’il se termine, ou Échap pour l’arrêter."));
        return;
    }
    if (m_installationEnCours) {
        annoncer(traduire("Installation des outils en cours, patiente un instant."));
        return;
    }
    // On a refused link the field keeps its text, so it can be corrected.
    const std::optional<QString> lien = lienVideoValide(texte);
    if (!lien) {
        montrer(phraseLienInvalide());
        return;
    }
    if (outilsPrets(candidatsFfmpeg)) {
        choisirFormat(*lien);
        return;
    }
    const QPointer<Telechargeur> moi(this);
    // Copied into the continuation, because the installation ends long after this method has
    // returned.
    const QString valide = *lien;
    auto suite = [moi, valide] {
        if (moi)
            moi->choisirFormat(valide);
    };
    // The archive carried with the program is unpacked without asking; a download of the tools
    // needs the user's agreement first.
    if (archiveIntegree())
        preparerOutils(false, suite);
    else
        proposerInstallation(suite);
}

void Telechargeur::choisirFormat(const QString& lien) {
    // The text as typed, not the checked link: it is what returns to the field if the download
    // fails.
    const QString tape = m_champ->text();
    const int precedent = Dossiers::reglages()->value(kCleFormat, 0).toInt();
    QStringList noms;
    for (const FormatSortie& format : formatsSortie())
        noms << format.nom;
    const std::optional<int> choix =
        Dialogues::courant().choisir(traduire("Que voulez-vous télécharger ?"), noms, precedent);
    // Covers a cancelled dialog as well as a row outside the list. Nothing has been changed yet,
    // so the link is still in the field.
    if (!choix || *choix < 0 || *choix >= noms.size()) {
        focaliserChamp();
        montrer(traduire("Téléchargement annulé."));
        return;
    }
    Dossiers::reglages()->setValue(kCleFormat, *choix);
    // Set before the launch, since `lancerTelechargement` can fail at once and
    // `restaurerChampLien` then reads it.
    m_lienEnCours = tape;
    m_champ->clear();
    m_champ->setPlaceholderText(QString());
    focaliserChamp();
    // `noms` was filled in the order of `formatsSortie()`, so the chosen row is also the index of
    // the format.
    lancerTelechargement(lien, formatsSortie().at(*choix).audio);
}

// Escape has two meanings: with a job running it asks whether to stop it and leaves the field's
// text alone; otherwise it clears the field.
void Telechargeur::annulerLien() {
    if (m_processus) {
        const QString message = m_etatSortie.titreEnCours.isEmpty()
                                    ? traduire("Le téléchargement en cours sera abandonné.")
                                    : m_etatSortie.titreEnCours;
        // This local variable hides the method of the same name, hence the explicit `this->`
        // below. If the job has ended by the time of the answer, `arreter` finds no process and
        // does nothing.
        const bool arreter = confirmer(traduire("Arrêter le téléchargement ?"), message, traduire("Arrêter"));
        focaliserChamp();
        if (arreter) {
            // The end of the job speaks.
            this->arreter();
        } else {
            annoncer(traduire("Le téléchargement continue."));
        }
        return;
    }
    if (!m_champ->text().isEmpty()) {
        m_champ->clear();
        annoncer(traduire("Lien effacé."));
    } else {
        annoncer(traduire("Le lien est déjà vide."));
    }
}

void Telechargeur::optionsTelechargeur() {
    const std::optional<int> choix = Dialogues::courant().choisir(
        traduire("Options du téléchargeur"),
        {traduire("Ouvrir le dossier des vidéos"), traduire("Mettre à jour le moteur de téléchargement"),
         traduire("Réinstaller les outils de téléchargement"), traduire("Arrêter le téléchargement en cours")},
        0);
    focaliserChamp();
    if (!choix)
        return;
    // The case numbers are the positions in the list of choices above, and the two must change
    // together.
    switch (*choix) {
    case 0:
        ouvrirDossierVideos();
        break;
    case 1:
        mettreAJourMoteur();
        break;
    case 2:
        reinstallerOutils();
        break;
    case 3:
        // Tested here because `annulerLien` without a job would clear the link field. Going
        // through it keeps the confirmation question.
        if (m_processus)
            annulerLien();
        else
            annoncer(traduire("Aucun téléchargement en cours."));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- job

void Telechargeur::arreter() {
    if (!m_processus)
        return;
    // Set before the request, so that the end of the process is handled as a stop whatever its
    // exit status. The call only asks: the cleaning and the spoken result come later, from
    // `terminerTelechargement`.
    m_annule = true;
    m_processus->arreter();
}

void Telechargeur::lancerTelechargement(const QString& lien, const std::optional<QString>& audio) {
    // Looked up at each launch, as an installation may have added the tools since the last one.
    // Until the process has started, each failure here puts the link back in the field and leaves
    // `m_processus` null.
    const std::optional<QString> ffmpeg = dossierFfmpeg(candidatsFfmpeg);
    const auto echecDemarrage = [this](const QString& raison) {
        restaurerChampLien();
        montrer(traduire("Le moteur de téléchargement ne démarre pas. %@ Essayez « Réinstaller les outils » dans les "
                         "Options.",
                         {raison}));
    };
    if (!ffmpeg) {
        echecDemarrage(traduire("ffmpeg et ffprobe sont introuvables."));
        return;
    }
    const QString dossier = dossierVideos();
    // With an error code, `create_directories` reports a failure instead of throwing. The
    // directory test after it also catches a path that exists but is something else.
    std::error_code erreurDossier;
    std::filesystem::create_directories(std::filesystem::path(dossier.toStdString()), erreurDossier);
    if (erreurDossier || !QFileInfo(dossier).isDir()) {
        restaurerChampLien();
        const QString description =
            erreurDossier ? QString::fromLocal8Bit(erreurDossier.message()) : traduire("Ce n’est pas un dossier.");
        montrer(traduire("Impossible de créer le dossier corvelune vidéos dans Documents. %@", {description}));
        return;
    }

    // Held in a local until it has started, so that a non-null `m_processus` means a started job.
    // The signals are connected before the start so that no early output is missed.
    auto* processus = new ProcessusGroupe(this);
    const QPointer<Telechargeur> moi(this);
    connect(processus, &ProcessusGroupe::sortie, this, &Telechargeur::recevoirSortie);
    connect(processus, &ProcessusGroupe::erreurs, this, &Telechargeur::recevoirErreurs);
    connect(processus, &ProcessusGroupe::fini, this, &Telechargeur::processusFini);

    // Clears what the previous job left: its stop flag, half-read lines, title, final file and
    // percentage.
    m_annule = false;
    m_sortie.vider();
    m_erreurs.vider();
    m_etatSortie = EtatSortie{};
    m_barre->setValue(0);
    // Has to be taken before the process writes anything, as the cleaning after a stop or a
    // failure is given this earlier state of the folder.
    m_dossierAuDepart = instantaneDossier(dossier);

    QString erreur;
    if (!processus->demarrer(dossierOutils() + QStringLiteral("/yt-dlp"),
                             argumentsTelechargement(lien, *ffmpeg, dossier, audio), &erreur)) {
        // `m_processus` does not point to this object yet, so it can be deleted directly.
        delete processus;
        echecDemarrage(erreur);
        return;
    }
    m_processus = processus;
    m_statut.commencer();
    // Written without being spoken.
    m_etat->setText(traduire("Recherche de la vidéo…"));
}

// An absent part leaves its widget as it was. Progress goes through `m_statut` and not `annoncer`,
// so that it falls silent once `m_statut.terminer()` has been called.
void Telechargeur::appliquer(const EffetLigne& effet) {
    if (effet.barre)
        m_barre->setValue(*effet.barre);
    if (effet.etat)
        m_etat->setText(*effet.etat);
    if (effet.annonce)
        m_statut.progression(*effet.annonce);
}

// The bytes arrive in arbitrary pieces, and `m_sortie` holds back an unfinished line until the
// rest comes. The lines must be analysed in order, because `m_etatSortie` carries the title, the
// percentage and the final file from one to the next.
void Telechargeur::recevoirSortie(const QByteArray& octets) {
    for (const QString& ligne : m_sortie.ajouter(octets))
        appliquer(analyserLigneSortie(m_etatSortie, ligne));
}

// Errors are only collected here; the last one is read at the end, and only when the exit status
// is not zero.
void Telechargeur::recevoirErreurs(const QByteArray& octets) {
    m_erreurs.ajouter(octets);
}

void Telechargeur::processusFini(int statut) {
    // A last line without its line feed still counts.
    for (const QString& ligne : m_sortie.terminer())
        appliquer(analyserLigneSortie(m_etatSortie, ligne));
    m_erreurs.terminer();
    // `m_processus` stays set during these 400 ms, so a new link is still refused and cannot reset
    // the state that the closing is about to read. With `this` as context, the timer does nothing
    // once the object is gone.
    QTimer::singleShot(kDelaiFinMs, this, [this, statut] { terminerTelechargement(statut); });
}

void Telechargeur::libererProcessus() {
    ProcessusGroupe* ancien = m_processus;
    m_processus = nullptr;
    if (!ancien)
        return;
    // Late output or a late end signal from the old group must not reach the state of the next
    // job, which can start as soon as `m_processus` is null.
    ancien->disconnect(this);
    // A child that ignored SIGTERM still has its SIGKILL coming: keep the group until then.
    if (ancien->groupeVivant())
        QTimer::singleShot(kGardeGroupeMs, ancien, &QObject::deleteLater);
    else
        ancien->deleteLater();
}

// The process is released before any result is given, so the downloader is already free for a new
// link when the user hears the sentence.
void Telechargeur::terminerTelechargement(int statut) {
    m_statut.terminer();
    libererProcessus();
    m_champ->setPlaceholderText(m_invite);
    // Tested before the exit status: a process stopped by a signal would otherwise be reported as
    // a failed download.
    if (m_annule) {
        m_annule = false;
        nettoyerFichiersPartiels(dossierVideos(), m_dossierAuDepart);
        m_barre->setValue(0);
        montrer(traduire("Téléchargement arrêté."));
        return;
    }
    if (statut != 0) {
        m_barre->setValue(0);
        nettoyerFichiersPartiels(dossierVideos(), m_dossierAuDepart);
        // A link typed during the download is kept; the failed one returns only to an empty field.
        if (m_champ->text().isEmpty())
            m_champ->setText(m_lienEnCours);
        const QString message = messageErreurVideo(m_erreurs.derniereErreur());
        m_etat->setText(traduire("Échec : %@", {message}));
        annoncer(traduire("Échec du téléchargement. %@", {message}));
        return;
    }
    m_barre->setValue(100);
    // The name of the final file, such as clip.mp4, when the output gave one, and otherwise the
    // title of the video.
    const QString nom =
        m_etatSortie.fichierFinal ? QFileInfo(*m_etatSortie.fichierFinal).fileName() : m_etatSortie.titreEnCours;
    m_champ->clear();
    rafraichirFichiers(m_etatSortie.fichierFinal);
    m_etat->setText(traduire("Terminé : %@", {nom}));
    annoncer(traduire("Téléchargement terminé : %@.", {nom}));
}

// ---------------------------------------------------------------- downloaded files

void Telechargeur::rafraichirFichiers(const std::optional<QString>& aSelectionner) {
    // The list and the table's rows are replaced together and in the same order; the other methods
    // rely on this to turn a row into a file.
    m_fichiers = listerFichiersVideos(dossierVideos());
    QStringList lignes;
    lignes.reserve(m_fichiers.size());
    const QLocale locale = localeCourante();
    for (const FichierVideo& fichier : std::as_const(m_fichiers))
        lignes << libelleFichier(fichier, locale);
    m_table->definirLignes(lignes);
    if (aSelectionner && !aSelectionner->isEmpty()) {
        // Both sides are cleaned before being compared, since the path announced by yt-dlp and the
        // one from the folder listing may be spelled differently.
        const QString cible = cheminPropre(*aSelectionner);
        for (int ligne = 0; ligne < m_fichiers.size(); ++ligne)
            if (cheminPropre(m_fichiers.at(ligne).chemin) == cible) {
                m_table->selectionnerLigne(ligne);
                break;
            }
    }
    // Gives the keyboard a starting row when nothing is selected; an existing selection is left
    // alone.
    if (!m_fichiers.isEmpty() && m_table->ligneSelectionnee() < 0)
        m_table->selectionnerLigne(0);
    m_titreFichiers->setText(m_fichiers.isEmpty()
                                 ? traduire("Fichiers téléchargés : aucun pour l’instant")
                                 : traduire("Fichiers téléchargés : %@", {QString::number(m_fichiers.size())}));
}

void Telechargeur::ouvrirFichier() {
    const int ligne = m_table->ligneSelectionnee();
    // Covers an empty list and a table without a selection.
    if (ligne < 0 || ligne >= m_fichiers.size())
        return;
    const QString chemin = m_fichiers.at(ligne).chemin;
    Espace::courant().ouvrirFichier(chemin);
    // Only the last extension is dropped: a.b.mp4 is spoken as a.b.
    annoncer(traduire("Ouverture de %@.", {QFileInfo(chemin).completeBaseName()}));
}

void Telechargeur::mettreALaCorbeille() {
    const int ligne = m_table->ligneSelectionnee();
    if (ligne < 0 || ligne >= m_fichiers.size())
        return;
    // Copied before the question is asked, so the file that is moved is the one named in the
    // dialog even if the list is refreshed in between.
    const QString chemin = m_fichiers.at(ligne).chemin;
    if (!confirmer(traduire("Mettre ce fichier à la corbeille ?"), QFileInfo(chemin).fileName(),
                   traduire("Mettre à la corbeille"))) {
        m_table->setFocus(Qt::OtherFocusReason);
        annoncer(traduire("Rien n’a été supprimé."));
        return;
    }
    QFile fichier(chemin);
    if (!fichier.moveToTrash()) {
        montrer(traduire("Impossible de mettre ce fichier à la corbeille. %@", {fichier.errorString()}));
        return;
    }
    rafraichirFichiers();
    if (!m_fichiers.isEmpty()) {
        // Keeps the selection near the deleted row: of five files, deleting row 1 selects the file
        // that moved up to row 1, while deleting row 4 gives min(4, 3), the new last row.
        m_table->selectionnerLigne(std::min(ligne, int(m_fichiers.size()) - 1));
        m_table->setFocus(Qt::OtherFocusReason);
    } else {
        focaliserChamp();
    }
    annoncer(traduire("Fichier mis à la corbeille."));
}

void Telechargeur::ouvrirDossierVideos() {
    const QString dossier = dossierVideos();
    // Creates the missing folders; one that already exists is left as it is.
    QDir().mkpath(dossier);
    Espace::courant().ouvrirFichier(dossier);
    annoncer(traduire("Dossier corvelune vidéos ouvert dans le Finder."));
}

// ---------------------------------------------------------------- tools

void Telechargeur::restaurerChampLien() {
    // Undoes what `choisirFormat` did to the field when the job could not start, without
    // overwriting a link typed since.
    m_champ->setPlaceholderText(m_invite);
    if (m_champ->text().isEmpty())
        m_champ->setText(m_lienEnCours);
}

std::optional<QString> Telechargeur::archiveIntegree() const {
    return cheminArchiveIntegree;
}

InstallationOutils* Telechargeur::nouvelleInstallation(QObject* parent) {
    // The settings are copied at this point, so a later change to the members does not reach an
    // installation already under way. The caller frees the object from its final callback.
    auto* installation = new InstallationOutils(adressesOutils, parent);
    installation->candidatsFfmpeg = candidatsFfmpeg;
    installation->delaiInactiviteMs = delaiInactiviteMs;
    return installation;
}

void Telechargeur::preparerOutils(bool forcer, std::function<void()> suite) {
    // Without an archive this returns without calling `suite`; the callers test
    // `archiveIntegree()` first.
    const std::optional<QString> archive = archiveIntegree();
    if (!archive)
        return;
    m_installationEnCours = true;
    montrer(traduire("Préparation du téléchargeur…"));
    InstallationOutils* installation = nouvelleInstallation(this);
    const QPointer<Telechargeur> moi(this);
    installation->extraireOutilsIntegres(*archive, forcer, [moi, installation, suite](std::optional<QString> erreur) {
        // The callback is run by the installation itself, so the object is freed later and not
        // deleted under its own feet. This comes before the test of `moi` so that it happens in
        // both cases.
        installation->deleteLater();
        if (!moi)
            return;
        moi->m_installationEnCours = false;
        // Success is checked again on the installed tools, since the continuation may start a
        // download straight away.
        if (!erreur && !outilsPrets(moi->candidatsFfmpeg))
            erreur = traduire("Les outils intégrés sont incomplets.");
        if (erreur) {
            moi->montrer(traduire("Préparation impossible. %@", {*erreur}));
            return;
        }
        // Unpacking counts as an update, which puts the next weekly one off by seven days.
        Dossiers::reglages()->setValue(QStringLiteral("video.miseAJour"), Horloge::courante().maintenant());
        moi->m_etat->setText(traduire("Prêt."));
        // Called last, once the flag is cleared. It is empty when the preparation was asked for
        // from the options and no link is waiting.
        if (suite)
            suite();
    });
}

void Telechargeur::proposerInstallation(std::function<void()> suite) {
    const int choix = Dialogues::courant().alerte(
        traduire("Installer les outils de téléchargement ?"),
        traduire("Pour télécharger des vidéos, corvelune a besoin de deux outils gratuits :\nyt-dlp, qui récupère les "
                 "vidéos, et ffmpeg, qui assemble l’image et le son et convertit les formats. Environ 100 Mo à "
                 "télécharger, une seule fois."),
        {traduire("Installer"), traduire("Annuler")}, 1);
    focaliserChamp();
    // The number is the button's position, 0 for the first one; another answer counts as a
    // refusal, and `suite` is then dropped.
    if (choix != 0) {
        montrer(traduire("Installation annulée. Sans ces outils, le téléchargement n’est pas possible."));
        return;
    }
    m_installationEnCours = true;
    montrer(traduire("Installation des outils en cours. Cela peut prendre une ou deux minutes."));
    InstallationOutils* installation = nouvelleInstallation(this);
    const QPointer<Telechargeur> moi(this);
    installation->etape = [moi](const QString& texte) {
        if (moi)
            moi->m_etat->setText(texte);
    };
    installation->installerOutils(false, [moi, installation, suite](std::optional<QString> erreur) {
        installation->deleteLater();
        if (!moi)
            return;
        moi->m_installationEnCours = false;
        if (erreur) {
            moi->montrer(traduire("Installation impossible. %@", {*erreur}));
            return;
        }
        // Said before the continuation, which may open the format dialog and write its own status.
        moi->montrer(traduire("Outils installés."));
        if (suite)
            suite();
    });
}

void Telechargeur::mettreAJourMoteur() {
    // A running job is using the same yt-dlp file, and two installations must not overlap.
    if (m_processus || m_installationEnCours) {
        annoncer(traduire("Attendez la fin du téléchargement en cours."));
        return;
    }
    // With no engine to update, the whole set of tools is installed instead.
    if (!estExecutable(dossierOutils() + QStringLiteral("/yt-dlp"))) {
        if (archiveIntegree())
            preparerOutils(false, {});
        else
            proposerInstallation({});
        return;
    }
    m_installationEnCours = true;
    montrer(traduire("Mise à jour du moteur de téléchargement…"));
    InstallationOutils* installation = nouvelleInstallation(this);
    const QPointer<Telechargeur> moi(this);
    installation->mettreAJourMoteur([moi, installation](InstallationOutils::ResultatMoteur resultat) {
        installation->deleteLater();
        if (!moi)
            return;
        moi->m_installationEnCours = false;
        // A failed run is reported first, then a verification error with its own sentence. The
        // date is stored only past both, so a failed manual update does not put off the weekly
        // one.
        if (resultat.statut != 0) {
            moi->montrer(traduire("La mise à jour n’a pas pu se faire. Vérifiez votre connexion Internet."));
            return;
        }
        if (resultat.erreurVerification) {
            moi->montrer(*resultat.erreurVerification);
            return;
        }
        Dossiers::reglages()->setValue(QStringLiteral("video.miseAJour"), Horloge::courante().maintenant());
        // Goes by the wording of the output, in English or French; any other successful output is
        // reported as a completed update.
        const bool deja = resultat.sortie.contains(QStringLiteral("up to date")) ||
                          resultat.sortie.contains(QStringLiteral("à jour"));
        moi->montrer(deja ? traduire("Le moteur de téléchargement était déjà à jour.")
                          : traduire("Le moteur de téléchargement a été mis à jour."));
    });
}

void Telechargeur::reinstallerOutils() {
    if (m_processus || m_installationEnCours) {
        annoncer(traduire("Attendez la fin du téléchargement en cours."));
        return;
    }
    const QPointer<Telechargeur> moi(this);
    if (archiveIntegree()) {
        // `true` forces the extraction. The sentence is the continuation, so it is heard only if
        // the tools are complete.
        preparerOutils(true, [moi] {
            if (moi)
                moi->montrer(traduire("Outils réinstallés depuis corvelune. Pensez à mettre à jour le moteur si un "
                                      "site ne marche plus."));
        });
        return;
    }
    m_installationEnCours = true;
    montrer(traduire("Réinstallation des outils en cours. Cela peut prendre une ou deux minutes."));
    InstallationOutils* installation = nouvelleInstallation(this);
    installation->etape = [moi](const QString& texte) {
        if (moi)
            moi->m_etat->setText(texte);
    };
    installation->installerOutils(true, [moi, installation](std::optional<QString> erreur) {
        installation->deleteLater();
        if (!moi)
            return;
        moi->m_installationEnCours = false;
        if (erreur)
            moi->montrer(traduire("Réinstallation impossible. %@", {*erreur}));
        else
            moi->montrer(traduire("Outils réinstallés."));
    });
}

void Telechargeur::miseAJourHebdomadaire() {
    if (!outilsPrets(candidatsFfmpeg) || m_processus)
        return;
    auto reglages = Dossiers::reglages();
    const QDateTime derniere = reglages->value(QStringLiteral("video.miseAJour")).toDateTime();
    const QDateTime maintenant = Horloge::courante().maintenant();
    // The limit is 604800 seconds: at exactly seven days nothing happens yet, one second later the
    // update starts. A stored date in the future gives a negative difference and also waits, while
    // a missing date counts as due.
    if (derniere.isValid() && derniere.secsTo(maintenant) <= 7 * 24 * 3600)
        return;
    // Stored first: a failed update is not tried again for a week.
    reglages->setValue(QStringLiteral("video.miseAJour"), maintenant);
    // Writes the date out at once instead of waiting for the settings' own delayed write.
    reglages->sync();
    // Silent, and tied to the application rather than to this window.
    InstallationOutils* installation = nouvelleInstallation(QCoreApplication::instance());
    // The callback uses only the installation, so it can run after this object is gone, and the
    // result is ignored whether good or bad.
    installation->mettreAJourMoteur(
        [installation](const InstallationOutils::ResultatMoteur&) { installation->deleteLater(); });
}
