/*
 * Builds the chat window and ties it to the session in both directions. Keys and closing travel
 * from the widgets through closures to `m_session`; the session acts on the window through the
 * closures of `session.fenetre`, without knowing the widgets. `construireFenetre` creates the
 * widgets before it wires them, because the session's closures copy their bare pointers.
 * `afficher` then only opens the session.
 */
#include "chat/ui/Chat.h"

#include "app/Traduction.h"
#include "app/widgets/LigneEtat.h"
#include "app/widgets/PageInterne.h"
#include "chat/ui/ChampChat.h"
#include "chat/ui/FenetreChat.h"
#include "chat/ui/TableChat.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

std::unique_ptr<ContratChat> creerChat() {
    return std::make_unique<Chat>();
}

Chat::Chat(const QString& adresse) : m_session(adresse) {
    construireFenetre();
}

// Defined here, where `FenetreChat` is a complete type: the header only declares it, and
// `unique_ptr` needs the full class to delete it.
Chat::~Chat() = default;

void Chat::construireFenetre() {
    m_fenetre = std::make_unique<FenetreChat>();
    m_fenetre->setWindowTitle(traduire("Chat"));
    m_fenetre->resize(640, 560);
    m_fenetre->setMinimumSize(440, 360);

    auto* pile = new QVBoxLayout(m_fenetre.get());
    pile->setContentsMargins(16, 16, 16, 16);
    pile->setSpacing(8);

    // Server text never becomes markup: the status line names a pseudo.
    m_consigne = new LigneEtat(m_fenetre.get());
    m_consigne->setTextFormat(Qt::PlainText);
    m_consigne->setWordWrap(true);
    m_consigne->setText(traduire(
        "Chat. Flèches pour lire les messages, Entrée sur un message pour ses actions. Tabulation pour écrire, Entrée "
        "pour envoyer. Commande L pour changer de salon, Commande I pour savoir qui est connecté, Commande D pour vos "
        "messages privés, Commande R pour vos réglages, Échap pour quitter le chat."));
    m_etat = new QLabel(m_fenetre.get());
    m_etat->setTextFormat(Qt::PlainText);
    m_etat->setWordWrap(true);
    m_etat->setAccessibleName(traduire("État du chat"));

    m_table = new TableChat(m_fenetre.get());
    // The model belongs to the session, declared before the window in the class, so the window and
    // its list are destroyed first.
    m_table->setModel(&m_session.messages());
    m_table->setAccessibleName(traduire("Messages"));

    m_champ = new ChampChat(m_fenetre.get());
    m_champ->setPlaceholderText(traduire("Votre message"));
    m_champ->setAccessibleName(traduire("Votre message"));

    pile->addWidget(m_consigne);
    pile->addWidget(m_etat);
    pile->addWidget(m_table, 1);
    pile->addWidget(m_champ);
    QWidget::setTabOrder(m_table, m_champ);
    // The window filters the events of both controls, so a shortcut is seen before the list or the
    // field handles the key.
    m_fenetre->surveiller(m_table);
    m_fenetre->surveiller(m_champ);

    // On an available area of 1440 by 900 at the origin, a frame of 640 by 560 goes to (400, 170).
    // Without a screen the system places the window.
    if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
        QRect cadre = m_fenetre->frameGeometry();
        cadre.moveCenter(ecran->availableGeometry().center());
        m_fenetre->move(cadre.topLeft());
    }

    const QPointer<Chat> moi(this);
    SessionChat& session = m_session;
    // Closing asks the session to quit; the shell hears of it later, when the session calls its
    // own `surFermeture`, wired below.
    m_fenetre->surFermeture = [moi] {
        if (moi)
            moi->m_session.quitter();
    };
    // False lets the window pass the key on to the control.
    m_fenetre->surRaccourci = [moi](int touche, Qt::KeyboardModifiers modificateurs) {
        return moi && moi->m_session.raccourci(touche, modificateurs);
    };
    m_table->surEntree = [moi] {
        if (moi && moi->m_session.actionsMessage)
            moi->m_session.actionsMessage();
    };
    m_table->surEchap = [moi] {
        if (moi)
            moi->m_session.echap();
    };
    m_table->surTab = [moi] {
        if (moi)
            moi->m_champ->setFocus(Qt::TabFocusReason);
    };
    m_champ->surEntree = [moi] {
        if (moi)
            moi->m_session.envoyerMessage();
    };
    m_champ->surEchap = [moi] {
        if (moi)
            moi->m_session.echap();
    };
    // A list entered with no selection starts on its newest row: with 12 rows, row 11 is selected.
    // An existing selection is kept, so the reader finds their place again.
    m_champ->surTab = [moi] {
        if (!moi)
            return;
        TableChat* table = moi->m_table;
        table->setFocus(Qt::TabFocusReason);
        if (table->ligneSelectionnee() < 0 && table->nombreLignes() > 0)
            table->selectionnerLigne(table->nombreLignes() - 1);
    };

    session.surFermeture = [moi] {
        if (moi && moi->surFermeture)
            moi->surFermeture();
    };
    // Bare pointers, valid as long as `m_fenetre`, which owns the three controls; the session must
    // not call these closures after the window is gone.
    FenetreChat* fenetre = m_fenetre.get();
    TableChat* table = m_table;
    ChampChat* champ = m_champ;
    QLabel* etat = m_etat;
    session.fenetre.montrer = [fenetre] {
        fenetre->show();
        fenetre->raise();
        fenetre->activateWindow();
    };
    session.fenetre.masquer = [fenetre] { fenetre->hide(); };
    // A visible chat behind another window, even a dialog of the same application, does not count
    // as active.
    session.fenetre.estActive = [fenetre] { return fenetre->isVisible() && QApplication::activeWindow() == fenetre; };
    session.fenetre.focaliserListe = [table] { table->setFocus(Qt::OtherFocusReason); };
    session.fenetre.focaliserChamp = [champ] { champ->setFocus(Qt::OtherFocusReason); };
    session.fenetre.ligneSelectionnee = [table] { return table->ligneSelectionnee(); };
    session.fenetre.selectionnerLigne = [table](int ligne) { table->selectionnerLigne(ligne); };
    session.fenetre.texteChamp = [champ] { return champ->toPlainText(); };
    // `setPlainText` leaves the cursor at the start; it is moved so that typing goes on after the
    // restored text.
    session.fenetre.definirTexteChamp = [champ](const QString& texte) {
        champ->setPlainText(texte);
        champ->moveCursor(QTextCursor::End);
    };
    session.fenetre.etatChange = [etat](const QString& texte) { etat->setText(texte); };
    session.fenetre.nomListeChange = [table](const QString& nom) { table->setAccessibleName(nom); };
    // The pages showed the home window again; the chat (or, on giving up, `surFermeture`)
    // decides what comes next.
    session.fenetre.restaurerHote = [] {
        if (QWidget* hote = PageInterne::restaurerFenetreHote())
            hote->hide();
    };
}

// Nothing is shown here: the window appears when the session calls `fenetre.montrer`.
void Chat::afficher() {
    m_session.ouvrir();
}

QWidget* Chat::fenetre() const {
    return m_fenetre.get();
}
