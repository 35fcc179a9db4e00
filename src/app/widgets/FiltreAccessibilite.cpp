#include "app/widgets/FiltreAccessibilite.h"

#include "app/widgets/ChampAccessible.h"
#include "app/widgets/LigneEtat.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTextEdit>

#include <optional>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {
QAccessible::UpdateHandler g_precedent = nullptr;
bool g_installe = false;
// The widget that has just been given the keyboard and whose focus event Qt has not sent yet
// (Qt sends it once the widget has handled its focus-in), and whether we sent it ahead.
QPointer<QWidget> g_focusEnAttente;
bool g_focusAnticipe = false;
bool g_envoiAnticipe = false; // the focus event being filtered is ours, sent ahead
// The list whose current row is to be told once the work in hand is done (see reporterLigne).
QPointer<QAbstractItemView> g_ligneEnAttente;
bool g_envoiLignePrevu = false;
// The field whose text the window is changing and says itself (changerTexteSansEcho).
const QObject* g_sansEcho = nullptr;

void envoyerLigneEnAttente();

// Qt's text views no longer have the text they remove when they tell the screen reader, and send
// as many spaces instead: the reader then says "space" for a deleted word, or reads spaces where
// the old document was. We keep each text view's last text to put the removed text back.
QHash<const QObject*, QString>& textesConnus() {
    static QHash<const QObject*, QString> textes;
    return textes;
}

// The text of a view whose removals Qt tells with spaces; nullopt for any other object.
std::optional<QString> texteDeVue(const QObject* objet) {
    if (auto* simple = qobject_cast<const QPlainTextEdit*>(objet))
        return simple->toPlainText();
    if (auto* riche = qobject_cast<const QTextEdit*>(objet))
        return riche->toPlainText();
    return std::nullopt;
}

void retenirTexte(QObject* objet) {
    const std::optional<QString> texte = texteDeVue(objet);
    if (!texte)
        return;
    QHash<const QObject*, QString>& textes = textesConnus();
    if (!textes.contains(objet))
        QObject::connect(objet, &QObject::destroyed, [objet] { textesConnus().remove(objet); });
    textes.insert(objet, *texte);
}

// Notes each widget as it gets the keyboard, before the widget itself handles it; and makes a
// window shown again while it still has the window system's focus the active window again.
class ArriveeFocus : public QObject {
public:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() == QEvent::KeyPress) {
            // What the last key changed is told before the next key acts.
            envoyerLigneEnAttente();
        } else if (evenement->type() == QEvent::FocusIn && objet->isWidgetType()) {
            g_focusEnAttente = static_cast<QWidget*>(objet);
            g_focusAnticipe = false;
            if (!textesConnus().contains(objet))
                retenirTexte(objet);
        } else if (evenement->type() == QEvent::Show && objet->isWidgetType()) {
            reactiver(static_cast<QWidget*>(objet));
        } else if (evenement->type() == QEvent::Polish && !textesConnus().contains(objet)) {
            retenirTexte(objet);
        }
        return false;
    }

private:
    // Hiding the active window empties Qt's active window, but when the same window comes back
    // at once (the home hidden for a tool, then shown again for the tool's first page, or on
    // going home) the window system's focus never left it: no activation comes, the window stays
    // inactive for Qt, the screen reader finds no active window and says nothing at all in it.
    static void reactiver(QWidget* fenetre) {
        if (!fenetre->isWindow() || QApplication::activeWindow() == fenetre || !fenetre->windowHandle() ||
            QGuiApplication::focusWindow() != fenetre->windowHandle())
            return;
        QApplication::setActiveWindow(fenetre);
    }
};

void transmettre(QAccessibleEvent* evenement) {
    if (g_precedent) {
        g_precedent(evenement);
        return;
    }
    // What Qt itself does when no handler is installed.
    if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility* pont = integration->accessibility())
            pont->notifyAccessibilityUpdate(evenement);
}

bool estChampSecret(QObject* objet, QAccessibleEvent* evenement) {
    if (auto* champ = qobject_cast<QLineEdit*>(objet))
        return champ->echoMode() != QLineEdit::Normal;
    QAccessibleInterface* interface = evenement->accessibleInterface();
    return interface && interface->state().passwordEdit;
}

// As many bullets as the text had characters: the user still hears that a key was taken.
QString masquer(const QString& texte) {
    return QString(texte.size(), QChar(0x2022));
}

// Forwards a text event of a password field with its text masked; other events of that field
// that carry its content are dropped.
void transmettreMasque(QAccessibleEvent* evenement) {
    QObject* objet = evenement->object();
    switch (evenement->type()) {
    case QAccessible::TextInserted: {
        auto* insertion = static_cast<QAccessibleTextInsertEvent*>(evenement);
        QAccessibleTextInsertEvent masque(objet, insertion->changePosition(), masquer(insertion->textInserted()));
        masque.setChild(evenement->child());
        transmettre(&masque);
        return;
    }
    case QAccessible::TextRemoved: {
        auto* retrait = static_cast<QAccessibleTextRemoveEvent*>(evenement);
        QAccessibleTextRemoveEvent masque(objet, retrait->changePosition(), masquer(retrait->textRemoved()));
        masque.setChild(evenement->child());
        transmettre(&masque);
        return;
    }
    case QAccessible::TextUpdated: {
        auto* maj = static_cast<QAccessibleTextUpdateEvent*>(evenement);
        QAccessibleTextUpdateEvent masque(objet, maj->changePosition(), masquer(maj->textRemoved()),
                                          masquer(maj->textInserted()));
        masque.setChild(evenement->child());
        transmettre(&masque);
        return;
    }
    case QAccessible::ValueChanged:
        return;
    default:
        transmettre(evenement);
    }
}

// The accessible child that stands for the current row of `vue`, or -1.
int enfantLigneCourante(QAbstractItemView* vue) {
    const QModelIndex courant = vue->currentIndex();
    if (!courant.isValid())
        return -1;
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(vue);
    QAccessibleTableInterface* table = interface ? interface->tableInterface() : nullptr;
    if (!table)
        return -1;
    // A list shows one column of the model: it is the list's only column.
    const int colonne = qobject_cast<QListView*>(vue) ? 0 : courant.column();
    QAccessibleInterface* cellule = table->cellAt(courant.row(), colonne);
    return cellule ? interface->indexOfChild(cellule) : -1;
}

void filtrer(QAccessibleEvent* evenement);

// The text a view's change removed, from its text before the change, when that text and the
// change lead to the view's text now; nullopt when it cannot be told.
std::optional<QString> texteRetire(QString avant, QString apres, int position, qsizetype retire) {
    // Qt counts the end of the document's last paragraph (a whole text replaced removes it too).
    avant += QLatin1Char('\n');
    apres += QLatin1Char('\n');
    if (position < 0 || position + retire > avant.size())
        return std::nullopt;
    if (!apres.startsWith(QStringView(avant).left(position)) ||
        !apres.endsWith(QStringView(avant).mid(position + retire)))
        return std::nullopt;
    QString texte = avant.mid(position, retire);
    if (position + retire == avant.size())
        texte.chop(1);
    return texte;
}

// Forwards a text view's event with the removed text in place of Qt's spaces; true when sent.
bool transmettreTexteRetire(QAccessibleEvent* evenement) {
    const auto type = evenement->type();
    if (type != QAccessible::TextRemoved && type != QAccessible::TextUpdated && type != QAccessible::TextInserted)
        return false;
    QObject* objet = evenement->object();
    const std::optional<QString> apres = texteDeVue(objet);
    if (!apres)
        return false;
    const auto connu = textesConnus().constFind(objet);
    const std::optional<QString> avant = connu != textesConnus().cend() ? std::optional<QString>(*connu) : std::nullopt;
    retenirTexte(objet);
    if (!avant || type == QAccessible::TextInserted)
        return false;
    if (type == QAccessible::TextRemoved) {
        auto* retrait = static_cast<QAccessibleTextRemoveEvent*>(evenement);
        const auto texte = texteRetire(*avant, *apres, retrait->changePosition(), retrait->textRemoved().size());
        if (!texte)
            return false;
        QAccessibleTextRemoveEvent complet(objet, retrait->changePosition(), *texte);
        complet.setChild(evenement->child());
        transmettre(&complet);
        return true;
    }
    auto* maj = static_cast<QAccessibleTextUpdateEvent*>(evenement);
    const auto texte = texteRetire(*avant, *apres, maj->changePosition(), maj->textRemoved().size());
    if (!texte)
        return false;
    QAccessibleTextUpdateEvent complet(objet, maj->changePosition(), *texte, maj->textInserted());
    complet.setChild(evenement->child());
    transmettre(&complet);
    return true;
}

// A view change rebuilds a list's rows, then picks its row: Qt tells the screen reader each
// current row on the way (the row at the old index first, then the right one), and the reader
// says both. The list's row is told once the work in hand is done, and only the last one.
void reporterLigne(QAbstractItemView* vue) {
    g_ligneEnAttente = vue;
    if (g_envoiLignePrevu)
        return;
    g_envoiLignePrevu = true;
    QMetaObject::invokeMethod(
        qApp, [] { envoyerLigneEnAttente(); }, Qt::QueuedConnection);
}

void envoyerLigneEnAttente() {
    g_envoiLignePrevu = false;
    QAbstractItemView* vue = g_ligneEnAttente;
    g_ligneEnAttente.clear();
    // A list that lost the keyboard, or whose window went away, in the meantime says nothing.
    if (!vue || vue != QApplication::focusWidget() || !vue->isVisible())
        return;
    QAccessibleEvent focus(vue, QAccessible::Focus);
    focus.setChild(enfantLigneCourante(vue));
    transmettre(&focus);
}

bool estEvenementDeCurseur(QAccessible::Event type) {
    return type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged;
}

// A field that gets the keyboard moves its cursor or selects its text while handling the
// focus-in, so its caret and selection events come before its focus event. The screen reader then
// takes the field as the focus without a word, and the focus event that follows is a focus it
// already has: Tab into a field said nothing. The focus event is sent first, and Qt's own later.
void anticiperFocus(QAccessibleEvent* evenement) {
    if (!estEvenementDeCurseur(evenement->type()))
        return;
    QWidget* widget = g_focusEnAttente;
    if (!widget || g_focusAnticipe || evenement->object() != widget || widget != QApplication::focusWidget())
        return;
    g_focusAnticipe = true;
    QAccessibleEvent focus(widget, QAccessible::Focus);
    g_envoiAnticipe = true;
    filtrer(&focus);
    g_envoiAnticipe = false;
}

bool estEvenementDeTexte(QAccessible::Event type) {
    return type == QAccessible::TextInserted || type == QAccessible::TextRemoved || type == QAccessible::TextUpdated ||
           type == QAccessible::ValueChanged || type == QAccessible::TextCaretMoved ||
           type == QAccessible::TextSelectionChanged;
}

void filtrer(QAccessibleEvent* evenement) {
    QObject* objet = evenement->object();
    if (objet && objet == g_sansEcho && estEvenementDeTexte(evenement->type()))
        return;
    // A progress bar's value is said by the window at the steps its job asks for; the screen
    // reader, told of each value, would say it again on its own schedule.
    if (evenement->type() == QAccessible::ValueChanged && qobject_cast<QProgressBar*>(objet))
        return;
    if (evenement->type() == QAccessible::Focus && objet && objet == g_focusEnAttente && !g_envoiAnticipe) {
        // Qt's own focus event for the widget that got the keyboard: dropped when ours went ahead.
        const bool dejaEnvoye = g_focusAnticipe && evenement->child() < 0;
        g_focusEnAttente.clear();
        g_focusAnticipe = false;
        if (dejaEnvoye)
            return;
    }
    if (estEvenementDeCurseur(evenement->type())) {
        // A text filled while the keyboard is elsewhere (a document loaded before its view takes
        // the focus) moves its caret: the screen reader, reading the event once the view has the
        // focus, would take the view as the focus without a word.
        if (auto* widget = qobject_cast<QWidget*>(objet); widget && widget != QApplication::focusWidget())
            return;
    }
    anticiperFocus(evenement);
    if (objet && estChampSecret(objet, evenement)) {
        transmettreMasque(evenement);
        return;
    }
    if (objet && transmettreTexteRetire(evenement))
        return;
    if (evenement->type() == QAccessible::Focus) {
        if (auto* widget = qobject_cast<QWidget*>(objet); widget && !FiltreAccessibilite::gereSonFocus(widget)) {
            // Qt also sends one for a widget given the focus while hidden, which never gets it.
            if (widget != QApplication::focusWidget())
                return;
            // A list names its current row, as the focused object.
            if (auto* vue = qobject_cast<QAbstractItemView*>(widget)) {
                reporterLigne(vue);
                return;
            }
        }
    }
    transmettre(evenement);
}
} // namespace

namespace {
// A window's status line as the screen reader's status bar, named by its text.
class LigneEtatAccessible : public QAccessibleWidget {
public:
    explicit LigneEtatAccessible(LigneEtat* ligne) : QAccessibleWidget(ligne, QAccessible::StatusBar) {}

    QString text(QAccessible::Text quoi) const override {
        if (quoi == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const LigneEtat*>(widget())->text();
        return QAccessibleWidget::text(quoi);
    }
};
} // namespace

// Our own answers for what Qt describes badly: one-line fields (read whole), plain widgets
// shown as windows (a frame, where Qt says "filler") and status lines (a status bar, where Qt
// says "label"). Asked for each class up the object's class chain, before Qt's own factory.
static QAccessibleInterface* fabriquer(const QString& classe, QObject* objet) {
    if (classe == QLatin1String("QLineEdit"))
        return new ChampAccessible(static_cast<QLineEdit*>(objet));
    if (classe == QLatin1String("LigneEtat"))
        return new LigneEtatAccessible(static_cast<LigneEtat*>(objet));
    if (classe == QLatin1String("QWidget")) {
        auto* widget = static_cast<QWidget*>(objet);
        if (widget->isWindow())
            return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

void FiltreAccessibilite::installer() {
    if (g_installe)
        return;
    static bool fabriqueInstallee = false;
    if (!fabriqueInstallee) {
        QAccessible::installFactory(&fabriquer);
        fabriqueInstallee = true;
    }
    static ArriveeFocus* arrivee = nullptr;
    if (!arrivee && QCoreApplication::instance()) {
        arrivee = new ArriveeFocus;
        QCoreApplication::instance()->installEventFilter(arrivee);
    }
    g_precedent = QAccessible::installUpdateHandler(&filtrer);
    g_installe = true;
}

void FiltreAccessibilite::retirer() {
    if (!g_installe)
        return;
    QAccessible::installUpdateHandler(g_precedent);
    g_precedent = nullptr;
    g_installe = false;
}

void FiltreAccessibilite::changerTexteSansEcho(QWidget* champ, const std::function<void()>& changement) {
    const QObject* avant = g_sansEcho;
    g_sansEcho = champ;
    changement();
    g_sansEcho = avant;
    if (auto* vue = qobject_cast<QPlainTextEdit*>(champ); vue && textesConnus().contains(vue))
        retenirTexte(vue);
}

void FiltreAccessibilite::envoyerEnAttente() {
    envoyerLigneEnAttente();
}

bool FiltreAccessibilite::estInstalle() {
    return g_installe;
}

bool FiltreAccessibilite::gereSonFocus(const QWidget* widget) {
    return widget->inherits("QMenu") || widget->inherits("QMenuBar") || widget->window()->windowType() == Qt::Popup;
}
