#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Answers real modal dialogs with key events, so a test can call code that opens a chain of
// dialogs and drive each one as a user would. Steps run in order, each as soon as a modal
// dialog is up (QApplication::activeModalWidget()); a step made with `surFenetreActive` runs on
// the active window instead (form pages shown in a window run their own loop without being
// modal). When a step waits longer than the time allowed, every modal dialog is cancelled, the
// active window is closed, the remaining steps are dropped and the failure is recorded; the
// same happens to a modal dialog or a form page still waiting that long after the last step
// (the page is ended as Escape would), so a missed step fails the test instead of hanging it.
//
// Steps run from the event loop, so a step may itself call code that opens a dialog or a page:
// the next steps drive that one while the step waits.
//
//     PiloteDialogues pilote;
//     pilote.apres([](QWidget* d) { PiloteDialogues::taper(d, "abc"); PiloteDialogues::touche(d, Qt::Key_Return); });
//     const auto texte = Dialogues::courant().demanderTexte(...);
//     VERIFIER_PILOTE(pilote);
class PiloteDialogues : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PiloteDialogues)

public:
    using Etape = std::function<void(QWidget* dialogue)>;

    explicit PiloteDialogues(int delaiMaxMs = 10000);
    ~PiloteDialogues() override;

    // Queues a step for the next modal dialog (or the same one while it stays open).
    PiloteDialogues& apres(Etape etape);
    // Queues a step for the active window (a form page, a tool window).
    PiloteDialogues& surFenetreActive(Etape etape);
    // Queues a step for the next form page waiting for keys: never the page the previous step
    // drove, nor the window a page is about to replace (the work between two pages may run an
    // event loop of its own, a request for instance, during which the host is still active).
    PiloteDialogues& surPage(Etape etape);

    // True when every step ran and none timed out.
    bool termine() const { return m_etapes.isEmpty() && m_erreurs.isEmpty(); }
    const QStringList& erreurs() const { return m_erreurs; }
    // The windows each step ran on, in order (for checks on their title, buttons…).
    const QList<QPointer<QWidget>>& fenetres() const { return m_fenetres; }
    QStringList titres() const { return m_titres; }

    // Key press and release sent to the dialog's focused control (the dialog itself when none),
    // through the shortcut and event-filter path a real key takes.
    static void touche(QWidget* dialogue, Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier);
    // Types text into the dialog's focused control.
    static void taper(QWidget* dialogue, const QString& texte);
    // Plays "Down Shift+Return :Ge Escape" on the dialog: key names as in menus, each pressed with
    // `touche`; a word after ":" is typed with `taper`.
    static void jouer(QWidget* dialogue, const QString& script);
    // A double-click as the window system sends it (press, release, press, double-click, release);
    // QTest::mouseDClick leaves out the second press, which item views need.
    static void doubleClic(QWidget* cible, QPoint point);
    // The control that has (or will have, once the window is active) the keyboard focus.
    static QWidget* focus(QWidget* dialogue);

private:
    enum class Cible { Modal, FenetreActive, Page };
    struct EtapePrevue {
        Etape action;
        Cible cible = Cible::Modal;
        qint64 debut = -1;
    };
    QWidget* pageNouvelle();
    void tic();
    void lancer(QWidget* cible);
    void abandonner(const QString& raison);

    QList<EtapePrevue> m_etapes;
    QStringList m_erreurs;
    QList<QPointer<QWidget>> m_fenetres;
    QStringList m_titres;
    QTimer m_minuteur;
    int m_delaiMax;
    int m_numero = 0;
    QPointer<const QObject> m_orphelin; // the dialog or page left waiting (goes with it)
    QPointer<const QObject> m_pageMenee; // the page the last step drove (goes with it)
    qint64 m_orphelinDepuis = -1;
    bool m_enCours = false;
};

// Fails the test with the pilot's errors unless every step ran in time.
#define VERIFIER_PILOTE(pilote) QVERIFY2((pilote).termine(), qPrintable((pilote).erreurs().join(QLatin1Char('\n'))))
