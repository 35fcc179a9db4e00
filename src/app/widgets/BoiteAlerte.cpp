/*
 * Builds a modal alert as one column: title, text if there is one, a hidden zone for an extra
 * control, then the button row. A caller adds its buttons and control first, then calls executer,
 * which shows the dialog, sets the focus, speaks it when no screen reader runs, and blocks until
 * it closes. Each way out writes m_reponse before closing: a button stores its index, reject
 * stores the Escape answer. executer returns that value, not QDialog's own result code.
 */
#include "app/widgets/BoiteAlerte.h"

#include "app/Alertes.h"
#include "app/widgets/BoutonClavier.h"
#include "app/widgets/Superposition.h"
#include "app/widgets/TexteALire.h"
#include "platform/LecteurEcran.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// "Titre. Texte", without doubling the title's own final punctuation.
QString phraseAnnonce(const QString& titre, const QString& texte) {
    if (texte.isEmpty())
        return titre;
    if (titre.isEmpty())
        return texte;
    static const QString ponctuation = QStringLiteral(".!?:…");
    // Trimmed so that a trailing space can't hide the punctuation: "Quitter ? " takes only a space
    // before the text, while "Erreur" becomes "Erreur. ".
    const QString fin = titre.trimmed();
    if (!fin.isEmpty() && ponctuation.contains(fin.back()))
        return fin + QLatin1Char(' ') + texte;
    return fin + QStringLiteral(". ") + texte;
}
} // namespace

BoiteAlerte::BoiteAlerte(const QString& titre, const QString& texte, QWidget* parent)
    : QDialog(parent), m_titre(titre), m_texte(texte) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(titre);
    setModal(true);
    setAccessibleName(titre);
    // The screen reader reads a dialog's loose texts only from three words on (Orca), then its
    // description: a shorter text ("Recommencez.") would go unheard, so it is the description;
    // a longer one, read as a text, is not repeated there.
    if (texte.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts).size() < 3)
        setAccessibleDescription(texte);

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(20, 20, 20, 16);
    disposition->setSpacing(12);

    auto* etiquetteTitre = new QLabel(titre);
    etiquetteTitre->setTextFormat(Qt::PlainText);
    etiquetteTitre->setWordWrap(true);
    QFont gras = etiquetteTitre->font();
    gras.setBold(true);
    etiquetteTitre->setFont(gras);
    disposition->addWidget(etiquetteTitre);

    if (!texte.isEmpty()) {
        auto* etiquetteTexte = new QLabel(texte);
        etiquetteTexte->setTextFormat(Qt::PlainText);
        etiquetteTexte->setWordWrap(true);
        etiquetteTexte->setMinimumWidth(380);
        disposition->addWidget(etiquetteTexte);
    }

    m_zoneAccessoire = new QWidget;
    auto* accessoire = new QVBoxLayout(m_zoneAccessoire);
    accessoire->setContentsMargins(0, 0, 0, 0);
    // Even empty, a visible zone would add the layout's spacing, so it stays hidden until
    // definirAccessoire fills it.
    m_zoneAccessoire->hide();
    disposition->addWidget(m_zoneAccessoire);

    m_zoneBoutons = new QWidget;
    auto* rangee = new QHBoxLayout(m_zoneBoutons);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->addStretch(1);
    disposition->addWidget(m_zoneBoutons);
}

int BoiteAlerte::ajouterBouton(const QString& texte) {
    auto* bouton = new BoutonClavier(texte, m_zoneBoutons);
    const int index = int(m_boutons.size());
    m_boutons << bouton;
    m_zoneBoutons->layout()->addWidget(bouton);
    connect(bouton, &QPushButton::clicked, this, [this, index] {
        m_reponse = index;
        done(QDialog::Accepted);
    });
    // The first button added becomes the default; later ones leave it alone, so only definirDefaut
    // moves it.
    if (m_defaut < 0)
        definirDefaut(index);
    return index;
}

void BoiteAlerte::definirDefaut(int index) {
    if (index < 0 || index >= m_boutons.size())
        return;
    for (int i = 0; i < m_boutons.size(); ++i)
        m_boutons.at(i)->setDefault(i == index);
    m_defaut = index;
}

void BoiteAlerte::definirAccessoire(QWidget* controle) {
    m_zoneAccessoire->layout()->addWidget(controle);
    m_zoneAccessoire->show();
}

QWidget* BoiteAlerte::definirTexteALire(const QString& texte) {
    m_texte = texte;
    auto* lecture = new TexteALire(texte);
    lecture->setAccessibleName(m_titre);
    lecture->setMinimumSize(440, 180);
    // The default button is looked up at the key press, so a later definirDefaut counts, and
    // click() records the answer as a mouse click would. With no button, m_defaut is -1 and bouton
    // gives null.
    lecture->surEntree = [this] {
        if (BoutonClavier* defaut = bouton(m_defaut))
            defaut->click();
    };
    lecture->surEchap = [this] { reject(); };
    definirAccessoire(lecture);
    return lecture;
}

int BoiteAlerte::executer(QWidget* focus) {
    // Reset before showing, so an alert run twice can't return its earlier answer.
    m_reponse = m_indexEchap;
    if (!focus)
        focus = m_boutons.value(m_defaut);
    const Superposition dessus(this);
    // Shown before exec, which blocks: focus and speech must be dealt with by then.
    show();
    raise();
    activateWindow();
    if (focus)
        focus->setFocus(Qt::ActiveWindowFocusReason);
    // A screen reader reads the dialog by itself; said by us too, it would be heard twice.
    if (!LecteurEcran::actif())
        annoncer(phraseAnnonce(m_titre, m_texte));
    exec();
    return m_reponse;
}

// The window's close button arrives here too, since QDialog turns closing into a rejection.
void BoiteAlerte::reject() {
    // Escape always leaves, so no alert can hold the user.
    m_reponse = m_indexEchap;
    QDialog::reject();
}
