/*
 * Runs a keyboard-driven window that browses to a document, has its text extracted and shows it
 * for reading, saving or copying. One table serves the menu, the places and the folder listings,
 * with m_mode telling which; a text area takes its place once a document is read. m_nomDocument
 * has a value while that text is shown, and the instruction line, the focus and the options depend
 * on it. PDF and image recognition run in the background and report back through callbacks, while
 * other documents are read on the calling thread. State has to change before rechargerListe or
 * mettreAJourConsigne runs, because both rebuild the display from it.
 */
#include "documents/ui/LecteurDocuments.h"

#include "app/Alertes.h"
#include "app/ErreurSysteme.h"
#include "app/Traduction.h"
#include "app/widgets/FenetreOutil.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/LigneEtat.h"
#include "app/widgets/MiseEnPage.h"
#include "app/widgets/PhraseVue.h"
#include "documents/EnregistrementTexte.h"
#include "documents/ReconnaissanceTexte.h"
#include "documents/ui/TexteLu.h"
#include "platform/Annonceur.h"
#include "platform/Dialogues.h"
#include "platform/Espace.h"
#include "platform/Horloge.h"
#include "platform/PressePapiers.h"
#include "platform/StatutTravail.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMimeDatabase>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// A spoken report of PDF progress at most this often; the instruction line follows every report.
constexpr qint64 kIntervalleProgressionMs = 5000;

// The reader's own alerts keep an untranslated "OK".
const QString kOk = QStringLiteral("OK");

enum class Genre { pdf, image, texte };

// Decides from the lower-cased file name alone, without opening the file, so "SCAN.PDF" is a PDF
// whatever it holds. An unknown extension gives the default type and falls through to texte, where
// lireTexteDocument decides whether it can be read.
Genre genreFichier(const QString& chemin) {
    static const QMimeDatabase base;
    const QMimeType type = base.mimeTypeForFile(QFileInfo(chemin).fileName().toLower(), QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault()) {
        if (type.inherits(QStringLiteral("application/pdf")))
            return Genre::pdf;
        if (type.name().startsWith(u"image/"))
            return Genre::image;
    }
    return Genre::texte;
}

// Gives two spellings of one path the same form so that they compare equal: "/a/b/../c/" becomes
// "/a/c". Symbolic links are not resolved.
QString cheminPropre(const QString& chemin) {
    return QDir::cleanPath(QFileInfo(chemin).absoluteFilePath());
}

} // namespace

LecteurDocuments::LecteurDocuments() {
    // The order of these rows is a contract with activer, which picks the action by row number.
    m_lignesMenu = {traduire("Ouvrir un document : Téléchargements, Documents, Bureau…"),
                    traduire("Lire l’image copiée : capture d’écran ou image"),
                    traduire("Ouvrir le dossier corvelune documents")};
    // The widgets must exist first: rechargerListe writes to the table and the instruction line.
    construireFenetre();
    rechargerListe(0);
}

LecteurDocuments::~LecteurDocuments() = default;

void LecteurDocuments::construireFenetre() {
    // Closing the window only hides it, like Escape in the menu: the reader keeps its state.
    auto fenetre = std::make_unique<FenetreOutil>();
    // The window's own close button goes through this relay, whereas Escape in the menu goes
    // through remonter.
    fenetre->surFermeture = relaisFermeture(this);
    m_fenetre = std::move(fenetre);
    m_fenetre->setWindowTitle(traduire("Lecteur de documents"));
    m_fenetre->resize(720, 560);
    m_fenetre->setMinimumSize(420, 320);

    auto* contenu = new QWidget(m_fenetre.get());
    auto* pile = colonneOutil(contenu, 8);

    m_consigne = new LigneEtat(contenu);
    m_consigne->setWordWrap(true);

    m_table = new KeyTableView(contenu);
    QFont policeListe = m_table->font();
    policeListe.setPointSizeF(policeListe.pointSizeF() + 1);
    m_table->setFont(policeListe);
    m_table->definirHauteurLigne(28);
    m_table->setAccessibleName(traduire("Lecteur de documents"));

    m_zoneTexte = new TexteLu(contenu);
    m_zoneTexte->setAccessibleName(traduire("Texte du document"));
    // The table and the text area share the same stretch of the column, so one is hidden while the
    // other shows. montrerTexte and montrerListe swap them.
    m_zoneTexte->hide();

    pile->addWidget(m_consigne);
    pile->addWidget(m_table, 1);
    pile->addWidget(m_zoneTexte, 1);
    m_fenetre->setCentralWidget(contenu);

    // The hooks below are assigned, not connected, so Qt does not cut them when the reader is
    // destroyed. The guarded pointer turns them into no-ops then.
    const QPointer<LecteurDocuments> moi(this);
    m_table->onActivate = [moi] {
        if (moi)
            moi->activer();
    };
    m_table->onCancel = [moi] {
        if (moi)
            moi->remonter();
    };
    // The clicked index is ignored: activer works on the selected row, as it does for the Enter
    // key.
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this] { activer(); });
    // Typing letters reaches folders by their names.
    m_table->texteRecherche = [moi](int ligne) {
        if (!moi)
            return QString();
        const QStringList lignes = moi->m_table->lignes();
        if (ligne < 0 || ligne >= lignes.size())
            return QString();
        const QString prefixe = traduire("Dossier : ");
        const QString& texte = lignes.at(ligne);
        // A row "Dossier : Photos" is searched as "Photos"; without this, every folder would
        // answer to the letter D. Rows without the prefix are searched whole.
        return texte.startsWith(prefixe) ? texte.mid(prefixe.size()) : texte;
    };
    m_zoneTexte->surEchap = [moi] {
        if (moi)
            moi->revenirALaListe();
    };
    m_zoneTexte->surEnregistrer = [moi] {
        if (moi)
            moi->enregistrerTexte();
    };
}

// The reader keeps ownership; the caller must not delete the window.
QWidget* LecteurDocuments::fenetre() const {
    return m_fenetre.get();
}

void LecteurDocuments::amenerDevant() {
    m_fenetre->show();
    m_fenetre->raise();
    m_fenetre->activateWindow();
}

// Comes back to whatever was on screen: the open document if there is one, otherwise the current
// list on its selected row. Cancelled dialogs and failures end here too, so that the keyboard
// focus is not lost.
void LecteurDocuments::afficher() {
    amenerDevant();
    if (m_nomDocument) {
        m_zoneTexte->setFocus();
        annoncer(traduire("Lecteur de documents. %@", {*m_nomDocument}));
    } else {
        m_table->setFocus();
        annoncerVue(traduire("Lecteur de documents. %@", {PhraseVue::ligne(m_table, ligneSelectionnee())}));
    }
}

QStringList LecteurDocuments::lignesAffichees() const {
    switch (m_mode) {
    case Mode::menu:
        return m_lignesMenu;
    case Mode::lieux: {
        QStringList lignes;
        for (const Lieu& lieu : listeLieux())
            lignes << lieu.libelle;
        return lignes;
    }
    case Mode::dossier:
        break;
    }
    // An empty folder still shows one row, so there is something to speak. That row has no entry
    // in m_elements, and the range check in ouvrirElement makes Enter on it do nothing.
    if (m_elements.isEmpty())
        return {traduire("Aucun document lisible ici. Échap pour revenir.")};
    QStringList lignes;
    for (const Element& element : m_elements)
        lignes << element.libelle;
    return lignes;
}

QString LecteurDocuments::ligneSelectionnee() const {
    const int ligne = m_table->ligneSelectionnee();
    const QStringList lignes = m_table->lignes();
    return ligne >= 0 && ligne < lignes.size() ? lignes.at(ligne) : QString();
}

// Rebuilds the table from the current mode, so m_mode and m_elements must be up to date before the
// call. It also rewrites the instruction line, replacing any message a caller put there earlier.
void LecteurDocuments::rechargerListe(int ligne) {
    const QStringList lignes = lignesAffichees();
    m_table->definirLignes(lignes);
    // The wanted row may come from a longer list: row 5 asked of a list of 3 rows selects row 2,
    // the last.
    if (!lignes.isEmpty())
        m_table->selectionnerLigne(std::clamp(ligne, 0, int(lignes.size()) - 1));
    mettreAJourConsigne();
}

void LecteurDocuments::mettreAJourConsigne() {
    // An open document takes precedence over the mode, which still describes the list hidden
    // behind the text and so decides where Escape leads.
    if (m_nomDocument) {
        const QString echap = m_mode == Mode::dossier ? traduire("Échap revient à la liste des documents.")
                                                      : traduire("Échap revient au menu.");
        m_consigne->setText(traduire("%@. Flèches pour lire. Commande S enregistre le texte. Commande virgule pour les "
                                     "options. %@",
                                     {*m_nomDocument, echap}));
        return;
    }
    switch (m_mode) {
    case Mode::menu:
        m_consigne->setText(traduire("Lecteur de documents : le texte est reconnu sur votre Mac, sans Internet. Entrée "
                                     "pour choisir, Échap pour fermer."));
        // The table is reused for each list, so its accessible name has to follow the mode for a
        // screen reader to name the right one.
        m_table->setAccessibleName(traduire("Lecteur de documents"));
        break;
    case Mode::lieux:
        m_consigne->setText(
            traduire("Où chercher le document ? Entrée pour ouvrir l’emplacement, Échap pour revenir au menu."));
        m_table->setAccessibleName(traduire("Emplacements"));
        break;
    case Mode::dossier: {
        const QString nom = m_dossierCourant.isEmpty() ? traduire("Dossier") : QFileInfo(m_dossierCourant).fileName();
        m_consigne->setText(traduire("%@ : les dossiers d’abord, puis les documents lisibles, les plus récents en "
                                     "premier. Entrée ouvre le dossier ou lit le document. Lettres pour aller à un "
                                     "nom. Échap remonte.",
                                     {nom}));
        m_table->setAccessibleName(nom);
        break;
    }
    }
}

void LecteurDocuments::activer() {
    // Refuses a new choice from the table during a reading. The options menu calls its actions
    // directly and does not pass through this test.
    if (occupe()) {
        annoncer(traduire("Lecture en cours, veuillez patienter."));
        return;
    }
    const int ligne = m_table->ligneSelectionnee();
    switch (m_mode) {
    case Mode::menu:
        if (ligne == 0)
            montrerLieux();
        else if (ligne == 1)
            lireImageCopiee();
        else if (ligne == 2)
            ouvrirDossierDocuments();
        break;
    case Mode::lieux:
        ouvrirLieu(ligne);
        break;
    case Mode::dossier:
        ouvrirElement(ligne);
        break;
    }
}

// Escape climbs one level: folder to parent folder, top folder to places, places to menu, and the
// menu hides the window.
void LecteurDocuments::remonter() {
    switch (m_mode) {
    case Mode::menu:
        m_fenetre->hide();
        if (surFermeture)
            surFermeture();
        break;
    case Mode::lieux:
        m_mode = Mode::menu;
        rechargerListe(0);
        annoncerVue(traduire("Menu du Lecteur de documents. %@", {PhraseVue::ligne(m_table, ligneSelectionnee())}));
        break;
    case Mode::dossier:
        // m_racine is the folder of the chosen place and the ceiling of the climb. With the root
        // Documents and the current folder Documents/Factures/2026, Escape lists Factures, then
        // Documents, then the places.
        if (!m_dossierCourant.isEmpty() && !m_racine.isEmpty() &&
            cheminPropre(m_dossierCourant) != cheminPropre(m_racine)) {
            // The path is cleaned first because QFileInfo::path() of "/a/b/" is "/a/b", not "/a":
            // a trailing slash would keep the reader in the same folder.
            const QString parent = QFileInfo(cheminPropre(m_dossierCourant)).path();
            // Passing the folder being left as the selection puts the user back on its row in the
            // parent.
            listerDossier(parent, QFileInfo(parent).fileName(), m_dossierCourant);
        } else {
            montrerLieux();
        }
        break;
    }
}

// Call it before rechargerListe: while m_nomDocument is set, the instruction line would go on
// describing the document.
void LecteurDocuments::montrerListe() {
    m_nomDocument.reset();
    m_zoneTexte->hide();
    m_table->show();
}

void LecteurDocuments::revenirALaListe() {
    montrerListe();
    // A document chosen in the open panel leaves the mode at lieux. Going back then leads to the
    // menu, as the instruction line promised for any mode but a folder.
    if (m_mode == Mode::lieux)
        m_mode = Mode::menu;
    // The table kept its selection while hidden, so a folder listing comes back on the row it was
    // left on.
    rechargerListe(m_table->ligneSelectionnee());
    m_table->setFocus();
    QString titre = traduire("Menu du Lecteur de documents");
    if (m_mode == Mode::dossier)
        titre = m_dossierCourant.isEmpty() ? traduire("Liste des documents") : QFileInfo(m_dossierCourant).fileName();
    annoncerVue(titre + QStringLiteral(". ") + PhraseVue::ligne(m_table, ligneSelectionnee()));
}

void LecteurDocuments::optionsLecteur() {
    QStringList titres;
    // Runs parallel to titres: the chosen index picks the action, so both lists must grow together
    // and in the same order. "Ouvrir un document" is index 0 without a document and index 3 with
    // one.
    QList<std::function<void()>> actions;
    if (m_nomDocument) {
        titres << traduire("Enregistrer le texte dans corvelune documents") << traduire("Copier tout le texte")
               << traduire("Revenir au menu");
        actions << [this] { enregistrerTexte(); } << [this] { copierTexte(); } << [this] { revenirALaListe(); };
    }
    titres << traduire("Ouvrir un document") << traduire("Lire l’image copiée")
           << traduire("Ouvrir le dossier corvelune documents");
    actions << [this] { montrerLieux(); } << [this] { lireImageCopiee(); } << [this] { ouvrirDossierDocuments(); };
    const std::optional<int> choix =
        Dialogues::courant().choisir(traduire("Options du Lecteur de documents"), titres, 0);
    if (!choix || *choix < 0 || *choix >= actions.size()) {
        afficher();
        return;
    }
    actions.at (*choix)();
}

// Places and listings.

void LecteurDocuments::montrerLieux() {
    montrerListe();
    m_mode = Mode::lieux;
    amenerDevant();
    m_table->setFocus();
    // Returns to the place opened last, not to the top of the list.
    rechargerListe(m_ligneLieu);
    annoncerVue(traduire("Où chercher le document ? %@", {PhraseVue::ligne(m_table, ligneSelectionnee())}));
}

void LecteurDocuments::ouvrirLieu(int ligne) {
    const QList<Lieu> lieux = listeLieux();
    if (ligne < 0 || ligne >= lieux.size())
        return;
    m_ligneLieu = ligne;
    const Lieu& lieu = lieux.at(ligne);
    if (lieu.dossier.isEmpty()) {
        choisirAutreEmplacement();
        return;
    }
    // Set before listing, so that remonter knows where to stop climbing from any folder below this
    // one.
    m_racine = lieu.dossier;
    listerDossier(lieu.dossier, lieu.libelle, QString());
}

void LecteurDocuments::ouvrirElement(int ligne) {
    if (ligne < 0 || ligne >= m_elements.size())
        return;
    // A copy, not a reference: listerDossier replaces m_elements and uses the path it was given
    // afterwards, so a reference into the old list would dangle.
    const Element element = m_elements.at(ligne);
    if (element.estDossier)
        listerDossier(element.chemin, QFileInfo(element.chemin).fileName(), QString());
    else
        ouvrirDocument(element.chemin);
}

void LecteurDocuments::choisirAutreEmplacement() {
    const std::optional<QString> chemin = Dialogues::courant().choisirFichier(
        traduire("Choisissez un document à lire"), typesLisibles(), QString(), traduire("Lire"));
    if (chemin && !chemin->isEmpty())
        ouvrirDocument(*chemin);
    else
        afficher();
}

void LecteurDocuments::listerDossier(const QString& dossier, const QString& nom, const QString& selection) {
    // `selection` may be the current folder itself, which changes below.
    const QString cherche = selection.isEmpty() ? QString() : cheminPropre(selection);
    // The folder is read before any state changes. On failure the alert is shown and the previous
    // list, mode and current folder stay as they were.
    const std::optional<QList<Element>> elements = lireDossier(dossier);
    if (!elements) {
        alerte(traduire("Dossier inaccessible"),
               traduire("corvelune n’a pas pu ouvrir ce dossier. Si macOS a demandé l’autorisation et qu’elle a été "
                        "refusée, ouvrez Réglages Système, Confidentialité et sécurité, Fichiers et dossiers, puis "
                        "autorisez corvelune."));
        m_table->setFocus();
        return;
    }
    // These three members feed lignesAffichees and the instruction line, so they are all set
    // before rechargerListe.
    m_elements = *elements;
    m_dossierCourant = dossier;
    m_mode = Mode::dossier;
    // Stays on the first row when nothing was asked for, or when the folder sought is no longer
    // listed.
    int ligne = 0;
    if (!cherche.isEmpty()) {
        for (int i = 0; i < m_elements.size(); ++i)
            if (cheminPropre(m_elements.at(i).chemin) == cherche) {
                ligne = i;
                break;
            }
    }
    rechargerListe(ligne);
    // Folders are left out of the spoken count: 3 folders and 2 documents give "2 documents", and
    // a folder holding just subfolders is said to have no readable document.
    const auto documents =
        std::count_if(m_elements.cbegin(), m_elements.cend(), [](const Element& e) { return !e.estDossier; });
    QString compte;
    if (documents == 1)
        compte = traduire("1 document");
    else if (documents > 1)
        compte = traduire("%@ documents", {QString::number(documents)});
    else
        compte = traduire("aucun document lisible");
    annoncerVue(nom + QStringLiteral(", ") + compte + QStringLiteral(". ") +
                PhraseVue::ligne(m_table, ligneSelectionnee()));
}

// Reading.

void LecteurDocuments::alerte(const QString& titre, const QString& texte) {
    Dialogues::courant().alerte(titre, texte, {kOk}, 0);
}

void LecteurDocuments::echec(const QString& texte) {
    // Replaces a "reading in progress" message that may still be on the instruction line. A
    // document opened earlier is kept, and afficher returns to it after the alert.
    mettreAJourConsigne();
    alerte(traduire("Lecteur de documents"), texte);
    afficher();
}

// A reading engine absent: one of the install's own files, not the user's document, is at fault.
QString LecteurDocuments::phraseSansMoteur() {
    return traduire("corvelune ne peut pas lire ce genre de document, car l’un de ses propres fichiers manque ou "
                    "est abîmé. Réinstallez corvelune.");
}

void LecteurDocuments::ouvrirDocument(const QString& chemin) {
    const QString nom = nomSansExtension(chemin);
    const Genre genre = genreFichier(chemin);
    // Checked up front because a null image or an unopened PDF would otherwise be blamed on the
    // user's file. Text documents do not need this engine.
    if (genre != Genre::texte && !ReconnaissanceTexte::moteurDisponible()) {
        echec(phraseSansMoteur());
        return;
    }
    switch (genre) {
    case Genre::pdf: {
        std::optional<QString> motDePasse;
        if (ReconnaissanceTexte::pdfVerrouille(chemin)) {
            const ResultatPage reponse = Dialogues::courant().alerteAvecChamp(
                traduire("%@ est protégé", {nom}), traduire("Tapez le mot de passe de ce PDF."),
                ChampPage{traduire("Mot de passe du PDF"), QString(), true}, false,
                {traduire("Valider"), traduire("Annuler")}, 1);
            // Index 0 is the first button, "Valider"; any other answer gives up the reading before
            // anything has started.
            if (reponse.choix != 0) {
                afficher();
                return;
            }
            motDePasse = reponse.valeurs.value(0);
        }
        const QString message = traduire("Lecture de %@ en cours. Veuillez patienter.", {nom});
        // Counted before the launch and taken off in terminerLecturePDF. It is a counter, not a
        // flag, because a reading started from the options can overlap another.
        ++m_lecturesEnCours;
        m_consigne->setText(message);
        annoncer(message);
        // Kept for the failure sentence: once a password was typed, a wrong password and an
        // unreadable file are reported together.
        const bool saisi = motDePasse.has_value();
        // Each reading's progress is said only until its own result.
        const auto statut = std::make_shared<StatutTravail>(this);
        statut->commencer();
        // Returns at once. The callbacks copy the name and the flag, as this call's locals will be
        // gone, and may use the reader itself because it is the context: nothing is delivered
        // after its destruction.
        ReconnaissanceTexte::lirePDFEnArrierePlan(
            chemin, motDePasse, {traduire("Page %@\n\n"), traduire("Page sans texte.")}, this,
            [this, statut](int faites, int total) { annoncerProgression(*statut, faites, total); },
            [this, nom, saisi, statut](const ReconnaissanceTexte::ResultatPdf& resultat) {
                // Ended before the result is shown, so that annoncerProgression ignores any report
                // coming later.
                statut->terminer();
                terminerLecturePDF(resultat.texte, resultat.pages, nom, saisi);
            });
        return;
    }
    case Genre::image: {
        // Decoding happens here on the calling thread, with the longer side brought down to 2600
        // pixels at most; the recognition that follows runs in the background.
        const QImage image = ReconnaissanceTexte::vignetteImage(chemin);
        if (image.isNull()) {
            echec(traduire("Cette image n’a pas pu être ouverte."));
            return;
        }
        reconnaitreImage(image, nom);
        return;
    }
    case Genre::texte:
        break;
    }
    // Read synchronously, so neither the counter nor a waiting message is used.
    const TexteDocument texte = ReconnaissanceTexte::lireTexteDocument(chemin);
    if (!texte) {
        echec(texte.estTropGrand()    ? traduire("Ce document est trop volumineux pour être lu.")
              : texte.estSansMoteur() ? phraseSansMoteur()
                                      : traduire("Ce document n’a pas pu être lu."));
        return;
    }
    montrerTexte(*texte, nom, QString(), traduire("Pas de texte dans ce document."));
}

void LecteurDocuments::terminerLecturePDF(const std::optional<QString>& texte, int pages, const QString& nom,
                                          bool motDePasseSaisi) {
    m_lecturesEnCours = std::max(0, m_lecturesEnCours - 1);
    if (texte) {
        const QString detail = pages <= 1 ? traduire("1 page") : traduire("%@ pages", {QString::number(pages)});
        montrerTexte(*texte, nom, detail, traduire("Pas de texte dans ce document."));
        return;
    }
    echec(motDePasseSaisi ? traduire("Mot de passe incorrect, ou PDF illisible.")
                          : traduire("Ce PDF n’a pas pu être ouvert."));
}

void LecteurDocuments::reconnaitreImage(const QImage& image, const QString& nom) {
    const QString message = traduire("Lecture du texte en cours.");
    ++m_lecturesEnCours;
    m_consigne->setText(message);
    annoncer(message);
    ReconnaissanceTexte::reconnaitreEnArrierePlan(image, this, [this, nom](const QString& texte) {
        m_lecturesEnCours = std::max(0, m_lecturesEnCours - 1);
        montrerTexte(texte, nom, QString(), traduire("Pas de texte sur cette image."));
    });
}

void LecteurDocuments::lireImageCopiee() {
    const QStringList fichiers = PressePapiers::courant().urlsFichiers();
    // Copied files take precedence over image data, and when several were copied just the first is
    // read.
    if (!fichiers.isEmpty()) {
        ouvrirDocument(fichiers.first());
        return;
    }
    const QImage image = PressePapiers::courant().image();
    // Tested only when there is an image, so that an empty clipboard gets its own explanation
    // below and not the missing engine's.
    if (!image.isNull() && !ReconnaissanceTexte::moteurDisponible()) {
        echec(phraseSansMoteur());
        return;
    }
    if (!image.isNull()) {
        reconnaitreImage(image, traduire("Image copiée"));
        return;
    }
    alerte(traduire("Aucune image copiée"),
           traduire("Le presse-papiers ne contient ni image ni fichier. Astuce : Commande Contrôle Majuscule 4 fait "
                    "une capture d’écran directement dans le presse-papiers."));
    afficher();
}

void LecteurDocuments::montrerTexte(const QString& texte, const QString& nom, const QString& detail,
                                    const QString& messageVide) {
    // Text made up of nothing but white space counts as empty and takes the path at the end.
    const QString t = texte.trimmed();
    if (!t.isEmpty()) {
        m_nomDocument = nom;
        m_zoneTexte->setPlainText(t);
        QTextCursor curseur = m_zoneTexte->textCursor();
        curseur.movePosition(QTextCursor::Start);
        m_zoneTexte->setTextCursor(curseur);
        m_zoneTexte->ensureCursorVisible();
        m_table->hide();
        m_zoneTexte->show();
        mettreAJourConsigne();
        amenerDevant();
        m_zoneTexte->setFocus();
        // With the name "Contrat" and the detail "3 pages" this says "Contrat lu, 3 pages.";
        // without a detail, "Contrat lu."
        annoncer(traduire("%@ lu%@. Flèche bas pour lire ligne par ligne.",
                          {nom, detail.isEmpty() ? QString() : QStringLiteral(", ") + detail}));
        return;
    }
    mettreAJourConsigne();
    amenerDevant();
    // Finding no text leaves the earlier document, if any, open and focused.
    if (m_nomDocument)
        m_zoneTexte->setFocus();
    else
        m_table->setFocus();
    // Written last, because mettreAJourConsigne would overwrite it.
    m_consigne->setText(messageVide);
    annoncer(messageVide);
}

void LecteurDocuments::annoncerProgression(const StatutTravail& statut, int faites, int total) {
    if (!statut.enCours())
        return;
    m_consigne->setText(
        traduire("Lecture en cours : page %@ sur %@.", {QString::number(faites), QString::number(total)}));
    const QDateTime maintenant = Horloge::courante().maintenant();
    // The gap must exceed 5 seconds: with reports at 0, 2, 5 and 6 seconds, those at 0 and 6 are
    // spoken. The time is shared by all readings, so one begun just after another's announcement
    // waits as well.
    if (!m_derniereAnnonce.isValid() || m_derniereAnnonce.msecsTo(maintenant) > kIntervalleProgressionMs) {
        m_derniereAnnonce = maintenant;
        statut.progression(traduire("Page %@ sur %@.", {QString::number(faites), QString::number(total)}));
    }
}

// Saving and copying.

void LecteurDocuments::enregistrerTexte() {
    if (!m_nomDocument)
        return;
    QString base = *m_nomDocument;
    // A slash would be taken for a folder separator in the file name. "12/03 : bilan" is saved as
    // "12-03 - bilan".
    base.replace(u'/', u'-').replace(u':', u'-');
    int erreur = 0;
    const std::optional<QString> fichier =
        enregistrerSansEcraser(dossierDocumentsCorvelune(), base, m_zoneTexte->toPlainText(), {}, &erreur);
    if (!fichier) {
        // The system's reason too: a full disk or a folder without rights asks for another remedy.
        alerte(traduire("Enregistrement impossible"),
               traduire("Le texte n’a pas pu être enregistré.") + QLatin1Char(' ') + phraseErreurSysteme(erreur));
        return;
    }
    // Says the name the save returned, not the one asked for, so the user hears what to look for.
    annoncer(traduire("Texte enregistré dans corvelune documents : %@.", {*fichier}));
}

void LecteurDocuments::copierTexte() {
    if (!m_nomDocument)
        return;
    PressePapiers::courant().copier(m_zoneTexte->toPlainText());
    annoncer(traduire("Texte copié."));
}

void LecteurDocuments::ouvrirDossierDocuments() {
    // dossierDocumentsCorvelune gives the path without creating the folder, so it is made here
    // before being opened; mkpath also succeeds when it already exists.
    QDir().mkpath(dossierDocumentsCorvelune());
    Espace::courant().ouvrirFichier(dossierDocumentsCorvelune());
}

// Callers receive the reader through its interface and own it.
std::unique_ptr<ContratLecteurDocuments> creerLecteurDocuments() {
    return std::make_unique<LecteurDocuments>();
}
