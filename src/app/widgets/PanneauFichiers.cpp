/*
 * Lets the user walk through folders by keyboard and gives back one path, or nothing. Each folder
 * change goes through afficherDossier(), which fills m_entrees and the list's rows in the same
 * order, so a row number is also an index into m_entrees. The list answers through activerLigne()
 * and remonter(), the name field and the accept button through valider(); a file settled on either
 * way ends in choisir(), which stores m_resultat and closes the panel. executer() waits for that
 * and returns the stored path, which reject() empties.
 */
#include "app/widgets/PanneauFichiers.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "app/widgets/BoiteAlerte.h"
#include "app/widgets/BoutonClavier.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/Superposition.h"
#include "platform/LecteurEcran.h"

#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
// "Contacts vCard (*.vcf *.vcard)" → {"*.vcf", "*.vcard"}; a filter without brackets is its own
// list of patterns.
QStringList motifs(const QString& filtre) {
    // Only a bracket group at the very end counts: "Images (web) (*.png *.jpg)" gives "*.png" and
    // "*.jpg", and "(web)" stays part of the label.
    static const QRegularExpression entreParentheses(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch m = entreParentheses.match(filtre);
    return (m.hasMatch() ? m.captured(1) : filtre).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A root such as "/" has no file name, so its whole path stands in; without this the root folder
// would be shown and announced as an empty text.
QString nomAffiche(const QString& chemin) {
    const QString nom = QFileInfo(chemin).fileName();
    return nom.isEmpty() ? QDir::toNativeSeparators(chemin) : nom;
}
} // namespace

PanneauFichiers::PanneauFichiers(const QString& titre, Mode mode, const QString& dossier, const QStringList& filtres,
                                 const QString& nom, const QString& libelleAccepter, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_filtres(filtres) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(titre);
    setAccessibleName(titre);
    setModal(true);
    resize(560, 420);

    m_emplacement = new QLabel(this);
    m_emplacement->setTextFormat(Qt::PlainText);
    m_emplacement->setWordWrap(true);

    m_liste = new KeyTableView(this);
    m_liste->definirHauteurLigne(26);
    // Typing a name's first letters finds it, folder or file.
    m_liste->texteRecherche = [this](int ligne) { return m_entrees.value(ligne).nom; };

    auto* etiquetteNom = new QLabel(traduire("Nom du fichier"), this);
    m_nom = new QLineEdit(nom, this);
    m_nom->setAccessibleName(traduire("Nom du fichier"));
    etiquetteNom->setBuddy(m_nom);

    // With one filter or none, m_types stays null and afficherDossier() reads m_filtres directly,
    // so each use of m_types tests it first.
    if (filtres.size() > 1) {
        m_types = new QComboBox(this);
        m_types->addItems(filtres);
        m_types->setAccessibleName(traduire("Type de fichier"));
    }

    const QString accepter = !libelleAccepter.isEmpty() ? libelleAccepter
                             : mode == Mode::ouvrir     ? traduire("Ouvrir")
                                                        : traduire("Enregistrer");
    m_accepter = new BoutonClavier(accepter, this);
    auto* annuler = new BoutonClavier(traduire("Annuler"), this);

    auto* disposition = new QVBoxLayout(this);
    disposition->addWidget(m_emplacement);
    disposition->addWidget(m_liste, 1);
    auto* ligneNom = new QHBoxLayout;
    ligneNom->addWidget(etiquetteNom);
    ligneNom->addWidget(m_nom, 1);
    disposition->addLayout(ligneNom);
    if (m_types)
        disposition->addWidget(m_types);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(m_accepter);
    boutons->addWidget(annuler);
    disposition->addLayout(boutons);

    QWidget::setTabOrder(m_liste, m_nom);
    // The last control before the buttons, so the Tab chain has no gap whether or not the type
    // list exists.
    QWidget* precedent = m_nom;
    if (m_types) {
        QWidget::setTabOrder(m_nom, m_types);
        precedent = m_types;
    }
    QWidget::setTabOrder(precedent, m_accepter);
    QWidget::setTabOrder(m_accepter, annuler);

    // The list holds these closures as plain callbacks, not as Qt connections tied to the panel's
    // life, so each checks that the panel still exists before calling it.
    QPointer<PanneauFichiers> moi(this);
    m_liste->onActivate = [moi] {
        if (moi)
            moi->activerLigne();
    };
    m_liste->onDelete = [moi] {
        if (moi)
            moi->remonter();
    };
    m_liste->onCancel = [moi] {
        if (moi)
            moi->reject();
    };
    connect(m_liste, &QAbstractItemView::doubleClicked, this, [this] { activerLigne(); });
    connect(m_nom, &QLineEdit::returnPressed, this, [this] { valider(); });
    connect(m_accepter, &QPushButton::clicked, this, [this] { valider(); });
    connect(annuler, &QPushButton::clicked, this, [this] { reject(); });
    // Connected after addItems(), whose first item would otherwise trigger a listing during
    // construction. The current row's name is passed on so that it stays selected when the new
    // type still shows it.
    if (m_types)
        connect(m_types, &QComboBox::currentIndexChanged, this,
                [this] { afficherDossier(m_dossier, m_entrees.value(m_liste->ligneSelectionnee()).nom); });

    // Last, because it fills the widgets made above. A folder that does not exist is replaced by
    // the home folder.
    afficherDossier(QDir(dossier).exists() ? QDir(dossier).absolutePath() : QDir::homePath());
}

std::optional<QString> PanneauFichiers::executer() {
    m_resultat.reset();
    // Made before show(), while the active window is still the one below, and destroyed after
    // exec() has returned, when it gives the keyboard back. It does nothing for a panel with a
    // parent.
    const Superposition dessus(this);
    show();
    raise();
    activateWindow();
    // Saving starts on the proposed name; opening on the list of the folder.
    if (m_mode == Mode::enregistrer) {
        m_nom->setFocus(Qt::ActiveWindowFocusReason);
        m_nom->selectAll();
    } else {
        m_liste->setFocus(Qt::ActiveWindowFocusReason);
    }
    // A screen reader reads the panel and its focus by itself.
    if (!LecteurEcran::actif())
        annoncer(windowTitle());
    exec();
    return m_resultat;
}

void PanneauFichiers::afficherDossier(const QString& chemin, const QString& selection) {
    QDir dossier(chemin);
    m_dossier = dossier.absolutePath();
    m_entrees.clear();
    // cdUp() moves `dossier` itself, so setPath() brings it back before the listing. At the root
    // it fails and no parent row is added. The empty name is what marks the parent row in the rest
    // of the class.
    if (dossier.cdUp())
        m_entrees.append({QString(), dossier.absolutePath(), true});
    dossier.setPath(m_dossier);

    QCollator ordre;
    ordre.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers: "photo2" comes before "photo10".
    ordre.setNumericMode(true);
    const auto trier = [&ordre](QFileInfoList liste) {
        std::sort(liste.begin(), liste.end(), [&ordre](const QFileInfo& a, const QFileInfo& b) {
            return ordre.compare(a.fileName(), b.fileName()) < 0;
        });
        return liste;
    };
    for (const QFileInfo& info : trier(dossier.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)))
        m_entrees.append({info.fileName(), info.absoluteFilePath(), true});
    // The chosen type, else the single filter, else an empty text, which sets no name pattern and
    // lists every kind of file. Folders are listed above without patterns, so they can be entered
    // whatever the type.
    const QString filtre = m_types ? m_types->currentText() : m_filtres.value(0);
    const QStringList noms = filtre.isEmpty() ? QStringList() : motifs(filtre);
    for (const QFileInfo& info : trier(dossier.entryInfoList(noms, QDir::Files)))
        m_entrees.append({info.fileName(), info.absoluteFilePath(), false});

    QStringList lignes;
    // Row 0 is the parent, or the first entry at the root; it is also used when `selection` is no
    // longer listed, for instance after a change of type.
    int choisie = 0;
    for (int i = 0; i < m_entrees.size(); ++i) {
        const Entree& e = m_entrees.at(i);
        if (e.nom.isEmpty())
            lignes << traduire("Dossier parent");
        else
            lignes << (e.dossier ? traduire("%@, dossier", {e.nom}) : e.nom);
        if (!selection.isEmpty() && e.nom == selection)
            choisie = i;
    }
    m_emplacement->setText(QDir::toNativeSeparators(m_dossier));
    m_liste->setAccessibleName(nomAffiche(m_dossier));
    m_liste->definirLignes(lignes);
    m_liste->selectionnerLigne(choisie);
}

void PanneauFichiers::annoncerDossier() {
    // The screen reader reads the new current row itself; the folder's name is ours to say.
    const QString nom = nomAffiche(m_dossier);
    annoncer(LecteurEcran::actif()
                 ? nom
                 : nom + QStringLiteral(". ") + m_liste->lignes().value(m_liste->ligneSelectionnee()));
}

void PanneauFichiers::activerLigne() {
    const int ligne = m_liste->ligneSelectionnee();
    if (ligne < 0 || ligne >= m_entrees.size())
        return;
    // A copy, not a reference: afficherDossier() clears m_entrees while its parameter still refers
    // to this entry's path.
    const Entree entree = m_entrees.at(ligne);
    if (entree.nom.isEmpty()) {
        remonter();
        return;
    }
    if (entree.dossier) {
        afficherDossier(entree.chemin);
        annoncerDossier();
        return;
    }
    if (m_mode == Mode::enregistrer) {
        // Saving over a file is a choice made in the name field, with its question.
        m_nom->setText(entree.nom);
        m_nom->setFocus(Qt::OtherFocusReason);
        return;
    }
    choisir(entree.chemin);
}

// Passes the name of the folder being left as the selection: going up from /home/a/photos shows
// /home/a with "photos" current, so Return goes straight back in. With no parent to go to, nothing
// changes or is announced.
void PanneauFichiers::remonter() {
    QDir dossier(m_dossier);
    const QString quitte = dossier.dirName();
    if (!dossier.cdUp())
        return;
    afficherDossier(dossier.absolutePath(), quitte);
    annoncerDossier();
}

void PanneauFichiers::valider() {
    const QString nom = m_nom->text().trimmed();
    if (nom.isEmpty()) {
        // Opening with an empty name takes the list's current row.
        if (m_mode == Mode::ouvrir)
            activerLigne();
        else
            m_nom->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A relative name is resolved against the folder shown, an absolute path is kept: in /home/a,
    // "photos/x.vcf" gives /home/a/photos/x.vcf and "/tmp" gives /tmp.
    const QString chemin = QDir(m_dossier).absoluteFilePath(QDir::fromNativeSeparators(nom));
    const QFileInfo info(chemin);
    // A typed folder is opened in both modes, never returned as the result. The name is cleared
    // because it has served, and the keyboard moves to the new list.
    if (info.isDir()) {
        m_nom->clear();
        afficherDossier(info.absoluteFilePath());
        m_liste->setFocus(Qt::OtherFocusReason);
        annoncerDossier();
        return;
    }
    // Opening needs an existing file; otherwise the panel stays open with the typed name
    // untouched, ready to be corrected.
    if (m_mode == Mode::ouvrir && !info.isFile()) {
        annoncer(traduire("Aucun fichier « %@ » dans ce dossier.", {nom}));
        return;
    }
    choisir(info.absoluteFilePath());
}

void PanneauFichiers::choisir(const QString& chemin) {
    if (m_mode == Mode::enregistrer && QFileInfo::exists(chemin)) {
        BoiteAlerte question(traduire("Remplacer « %@ » ?", {QFileInfo(chemin).fileName()}),
                             traduire("Un fichier de ce nom existe déjà dans ce dossier."), this);
        const int annuler = question.ajouterBouton(traduire("Annuler"));
        const int remplacer = question.ajouterBouton(traduire("Remplacer"));
        // Return and Escape both fall on the cancel button, so replacing a file takes a deliberate
        // move to the other one.
        question.definirDefaut(annuler);
        question.definirEchap(annuler);
        // Any answer but the replace button keeps the panel open, with the name selected so that
        // typing overwrites it.
        if (question.executer() != remplacer) {
            m_nom->setFocus(Qt::OtherFocusReason);
            m_nom->selectAll();
            return;
        }
    }
    m_resultat = chemin;
    accept();
}

// Escape, the cancel button and the window's close button all arrive here, so a cancelled panel
// returns nothing.
void PanneauFichiers::reject() {
    m_resultat.reset();
    QDialog::reject();
}
